/*
 * Holds the makers that the scene builders share. Each creates its asset or object through the
 * world, fills in common settings and returns a reference that the caller can adjust further.
 * Problems with a shader name or the user file are logged rather than thrown, so a scene is still
 * built to its end.
 */
#include "scenes/scene_assets.h"

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

engine::Material& makeMaterial(engine::World& world, const std::string& shader, engine::Color color,
                               const std::string& name) {
  engine::Shader* s = world.service<engine::Shaders>().find(shader);
  // An unknown name is logged and the material is still made, with a null shader, so callers get a
  // reference in every case.
  if (s == nullptr) world.logger().error("No shader named " + shader);
  engine::Material& m = world.createAsset<engine::Material>(s);
  m.setName(name);
  m.setColor(color);
  return m;
}

engine::AudioClip& makeTone(engine::World& world, const std::string& name, float hertz,
                            float seconds) {
  constexpr int kRate = 22050;
  // At least one sample, even for a length of zero; 2 s gives 44100.
  const int length = std::max(1, static_cast<int>(seconds * kRate));
  engine::AudioClip& clip = engine::AudioClip::create(world, name, length, 1, kRate);
  std::vector<float> samples(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Linear fades of 0.1 s at both ends: the factor is 0.5 at t = 0.05 and 1 from t = 0.1. A tone
    // shorter than 0.2 s never reaches full level; one of 0.1 s peaks at 0.5.
    const float envelope = std::min({1.0f, t * 10.0f, (seconds - t) * 10.0f});
    samples[static_cast<std::size_t>(i)] =
        0.3f * envelope * std::sin(2.0f * engine::kPi * hertz * t);
  }
  clip.setData(samples, 0);
  return clip;
}

engine::SceneObject& makeShape(engine::World& world, const std::string& name,
                               engine::Transform* parent, engine::Mesh& mesh,
                               engine::Material& material) {
  // A null parent makes a root object.
  engine::SceneObject& o = world.createObject(name, parent);
  o.addComponent<engine::MeshFilter>().setSharedMesh(mesh);
  o.addComponent<engine::MeshRenderer>().setSharedMaterial(material);
  return o;
}

engine::SceneObject& makeParticles(engine::World& world, const std::string& name,
                                   engine::Transform* parent, engine::Material& material,
                                   engine::Color color, float rate) {
  engine::SceneObject& o = world.createObject(name, parent);
  auto& ps = o.addComponent<engine::ParticleSystem>();
  ps.setStartColor(color);
  ps.setEmissionRate(rate);
  // Starting values that a caller may override on the returned object's particle system.
  ps.setStartLifetime(1.0f);
  ps.setStartSpeed(0.3f);
  ps.setStartSize(0.05f);
  o.addComponent<engine::ParticleSystemRenderer>().setSharedMaterial(material);
  return o;
}
void loadDefaultUser(engine::World& world, const std::string& file) {
  const std::string& root = world.platform().dataPath;
  // Stops here, since an empty root would turn the path into "/users/...", at the top of the file
  // system.
  if (root.empty()) {
    world.logger().error("No data folder is set, so the scene's default user (users/" + file +
                         ") is not loaded");
    return;
  }
  std::string error;
  if (!world.service<xr::SimulatedHeadset>().loadTimeline(root + "/users/" + file, error)) {
    world.logger().error(error);
  }
}

}  // namespace scenes
