/*
 * Makes the looks of the portal scene in code: two shaders, two textures, particle effects, a glow
 * material and a creature's body. registerPortalShaders has to run before a material can use
 * "Mindful/Beam" or "Mindful/Aura" by name. The beam shader takes a core texture and a noise
 * texture, which makeBeamTexture and makeNoiseTexture compute to fit it. makeEffect is the common
 * way to a particle system, and buildCreatureBody uses it for the glow under the body. Nothing
 * here draws on a random source that differs between runs.
 */
#include "scenes/portal_look.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"
#include "engine/render/texture.h"
#include "scenes/creature_facing.h"
#include "scenes/scene_assets.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using engine::World;
using Property = engine::ShaderSource::Property;

namespace {

// The core and the noise slide along u at their own speeds, _Scroll.x and _Scroll.y, in tiles per
// unit of mindful_Time.y, as the shift comes after the tiling. With the defaults 2 and −3 they run
// against each other, so the sum does not look like one picture being dragged. The noise scales
// alpha between 0.45 and 1.35: it makes the beam flicker but does not put it out.
constexpr std::string_view kBeamFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform sampler2D _Noise;
uniform vec4 _Noise_ST;
uniform vec4 _Scroll;
uniform float _Intensity;
void main() {
  float t = mindful_Time.y;
  vec4 core = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw - vec2(t * _Scroll.x, 0.0));
  float noise = texture(_Noise, v_uv * _Noise_ST.xy + _Noise_ST.zw - vec2(t * _Scroll.y, 0.0)).r;
  vec4 c = mindful_MainColor * v_color;
  o_color = vec4(c.rgb * core.rgb * _Intensity, c.a * core.a * (0.45 + 0.9 * noise));
}
)";

constexpr std::string_view kAuraFragment = R"(
uniform float _Opacity;
void main() {
  vec4 c = mindful_MainColor;
  o_color = vec4(c.rgb, c.a * _Opacity);
}
)";

// A small deterministic generator, so the textures are the same on every run.
struct Lcg {
  std::uint32_t state = 12345u;
  // The multiplication wraps at 32 bits, which is the generator's modulus. The low 8 bits, the
  // least random ones of such a generator, are dropped; the other 24 fit a float exactly, so the
  // result is at least 0 and always below 1.
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
  }
};

// Clamps first, as a float beyond the byte's range has no defined conversion, then rounds to
// nearest: 0.5 gives 127.5 + 0.5 = 128 and 1 gives 255.
std::uint8_t byte(float v) {
  return static_cast<std::uint8_t>(engine::mathf::clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

void registerPortalShaders(World& world) {
  auto& shaders = world.service<engine::Shaders>();
  // Each shader is looked up first, so calling this again for the same world registers nothing
  // twice.
  if (shaders.find("Mindful/Beam") == nullptr) {
    engine::ShaderSource beam;
    beam.fragment = kBeamFragment;
    beam.properties = {Property::color("_Color"), Property::texture("_MainTex"),
                       Property::texture("_Noise"),
                       Property::vector("_Scroll", {2.0f, -3.0f, 0.0f, 0.0f}),
                       Property::floatValue("_Intensity", 1.0f)};
    beam.renderQueue = engine::renderQueue::kTransparent;
    beam.state.blend = engine::BlendMode::Additive;
    // The beam is tested against depth but leaves none, so transparent things drawn after it are
    // not cut out by its quad.
    beam.state.zWrite = false;
    beam.state.cull = engine::CullMode::Off;
    engine::ShaderLibrary::registerShader(world, "Mindful/Beam", beam);
  }
  if (shaders.find("Mindful/Aura") == nullptr) {
    engine::ShaderSource aura;
    aura.fragment = kAuraFragment;
    aura.properties = {Property::color("_Color"), Property::floatValue("_Opacity", 1.0f)};
    // After the other transparent things, over all of them.
    aura.renderQueue = engine::renderQueue::kTransparent + 400;
    aura.state.blend = engine::BlendMode::Alpha;
    aura.state.zWrite = false;
    // Passes whatever the depth, so the aura also covers things that stand nearer to the camera.
    aura.state.zTest = engine::CompareFunction::Always;
    aura.state.cull = engine::CullMode::Off;
    engine::ShaderLibrary::registerShader(world, "Mindful/Aura", aura);
  }
}

// The colour holds only how white the beam is; its shape is in alpha, which the shader multiplies
// in. Rows run across the beam, columns along it.
engine::Texture2D& makeBeamTexture(World& world) {
  constexpr int kWidth = 32, kHeight = 16;
  auto& t = world.createAsset<engine::Texture2D>(kWidth, kHeight);
  t.setName("BeamCore");
  std::vector<engine::Color32> pixels;
  pixels.reserve(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Across the beam: a white-hot middle inside a softer glow.
    const float v = (static_cast<float>(y) + 0.5f) / kHeight * 2.0f - 1.0f;
    // v runs from −0.9375 to 0.9375 over the row centres. In the rows next to the middle, v =
    // ±0.0625, glow is about 0.98 and hot 0.86; in the outermost rows glow is about 0.005, so the
    // beam fades out before the quad's edge shows.
    const float glow = std::exp(-v * v * 6.0f);
    const float hot = std::exp(-v * v * 40.0f);
    for (int x = 0; x < kWidth; ++x) {
      // Along it: pulses of energy, one per tile.
      const float u = (static_cast<float>(x) + 0.5f) / kWidth;
      // One whole sine per width, between 0.5 and 1, so the right edge runs on into the left when
      // the texture repeats.
      const float pulse = 0.75f + 0.25f * std::sin(u * 2.0f * engine::kPi);
      const float white = 0.55f + 0.45f * hot;
      pixels.push_back({byte(white), byte(white), byte(white), byte(glow * pulse)});
    }
  }
  t.setPixels32(pixels);
  t.setWrapMode(engine::TextureWrapMode::Repeat);
  t.apply();
  return t;
}

engine::Texture2D& makeNoiseTexture(World& world) {
  constexpr int kWidth = 64, kHeight = 4;
  auto& t = world.createAsset<engine::Texture2D>(kWidth, kHeight);
  t.setName("BeamNoise");
  // Smooth value noise along the strip, the same on every row; it wraps around.
  constexpr int kKnots = 16;
  // Starts from the same state on each call, so the knots are the same each time.
  Lcg random;
  float knots[kKnots];
  for (float& k : knots) k = random.next();
  std::vector<engine::Color32> pixels;
  pixels.reserve(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // 64 texels over 16 knots make 4 texels a knot. Texel 6 lies at 1.5, halfway between knots 1
      // and 2, and gets their mean. Texel 62 lies at 15.5, and the remainder turns knot 16 into
      // knot 0, which closes the seam.
      const float at = static_cast<float>(x) * kKnots / kWidth;
      const int i = static_cast<int>(at);
      const float f = at - static_cast<float>(i);
      // Eases in and out, so the slope is zero at each knot and no kinks show there.
      const float s = f * f * (3.0f - 2.0f * f);
      const float n = knots[i % kKnots] + (knots[(i + 1) % kKnots] - knots[i % kKnots]) * s;
      pixels.push_back({byte(n), byte(n), byte(n), 255});
    }
  }
  t.setPixels32(pixels);
  t.setWrapMode(engine::TextureWrapMode::Repeat);
  t.apply();
  return t;
}

SceneObject& makeEffect(World& world, const std::string& name, engine::Transform* parent,
                        engine::Material& material, const Effect& effect) {
  SceneObject& o = world.createObject(name, parent);
  auto& ps = o.addComponent<engine::ParticleSystem>();
  ps.setStartColor(effect.color);
  ps.setEmissionRate(effect.rate);
  ps.setStartSize(effect.size);
  ps.setStartSpeed(effect.speed);
  ps.setStartLifetime(effect.lifetime);
  ps.setShapeAngle(effect.cone);
  ps.setGravityModifier(effect.gravity);
  // In world space, particles already out stay behind when the object moves; in local space they
  // move with it.
  ps.setSimulationSpace(effect.world ? engine::ParticleSystemSimulationSpace::World
                                     : engine::ParticleSystemSimulationSpace::Local);
  // Each effect its own pattern, the same on every run.
  std::uint32_t seed = 2166136261u;
  // The seed comes from the name alone, so two effects of one name get the same pattern, and
  // renaming one changes how it looks. The cast keeps characters above 127 from being
  // sign-extended into the upper bits.
  for (char ch : name) seed = (seed ^ static_cast<std::uint8_t>(ch)) * 16777619u;
  ps.setRandomSeed(seed == 0 ? 1u : seed);
  // Enough for the rate over a life, with room to spare.
  ps.setMaxParticles(static_cast<int>(effect.rate * effect.lifetime * 1.5f) + 8);
  auto& r = o.addComponent<engine::ParticleSystemRenderer>();
  r.setRenderMode(effect.mode);
  r.setSharedMaterial(material);
  return o;
}

engine::Material& makeGlowMaterial(World& world, const std::string& name, float intensity,
                                   float nearFade) {
  engine::Material& m = makeMaterial(world, "Mindful/ParticlesAdditive", Color::white(), name);
  m.setFloat("_Intensity", intensity);
  m.setFloat("_NearFade", nearFade);
  m.setFloat("_Softness", 1.0f);
  m.setFloat("_FadeIn", 0.1f);
  m.setFloat("_FadeOut", 0.5f);
  return m;
}

// The alien must already have its seven lights as children 0 to 6 when this is called, since Body
// is added as a further child and the lights are then fetched by index.
void buildCreatureBody(World& world, SceneObject& alien, const CreatureLook& look) {
  SceneObject& body = world.createObject("Body", &alien.transform());
  const auto part = [&](const char* name, engine::Mesh& mesh, engine::Material& m, Vector3 at,
                        Vector3 scale, float roll = 0) {
    SceneObject& o = makeShape(world, name, &body.transform(), mesh, m);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(scale);
    if (roll != 0) o.transform().setLocalRotation(Quaternion::euler(0, 0, roll));
    return &o;
  };
  // Facing −z.
  part("Torso", look.sphere, look.skin, {0, 0, 0}, {0.8f, 1.0f, 0.7f});
  part("Head", look.sphere, look.skin, {0, 0.85f, 0}, {0.8f, 0.76f, 0.76f});
  // x and roll are both multiplied by side, so each pair is mirrored. L is −x, the left of someone
  // looking at the face. The right antenna, 0.4 long and centred at (0.17, 1.38), leans by 22°,
  // which puts its tip near (0.245, 1.565), and there sits the bulb. Moving or turning an antenna
  // means moving its bulb too.
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    part(left ? "Eye L" : "Eye R", look.sphere, look.dark, {side * 0.17f, 0.92f, -0.3f},
         {0.2f, 0.27f, 0.12f}, side * -12.0f);
    part(left ? "Shine L" : "Shine R", look.sphere, look.shine, {side * 0.14f, 0.98f, -0.36f},
         Vector3::one() * 0.06f);
    part(left ? "Antenna L" : "Antenna R", look.cube, look.skin, {side * 0.17f, 1.38f, 0},
         {0.04f, 0.4f, 0.04f}, side * -22.0f);
    part(left ? "Bulb L" : "Bulb R", look.sphere, look.bulbs, {side * 0.25f, 1.58f, 0},
         Vector3::one() * 0.13f);
    part(left ? "Arm L" : "Arm R", look.sphere, look.skin, {side * 0.44f, 0.02f, -0.05f},
         {0.17f, 0.5f, 0.17f}, side * 35.0f);
  }
  part("Mouth", look.sphere, look.dark, {0, 0.66f, -0.33f}, {0.14f, 0.035f, 0.05f});
  SceneObject& glow = makeEffect(world, "Float Glow", &body.transform(), look.thrust,
                                 {{0.4f, 1.0f, 0.6f, 1}, 14, 0.1f, 0.6f, 0.7f, 25});
  glow.transform().setLocalPosition({0, -0.55f, 0});
  glow.transform().setLocalRotation(Quaternion::euler(90, 0, 0));  // down

  // Root to crown, just in front of the body and the head.
  auto& facing = alien.addComponent<CreatureFacing>();
  facing.body = body.transform();
  // In the alien's space, in the order of its children. The lights hang on the alien and not on
  // Body, so turning Body alone does not carry them along; CreatureFacing gets each one together
  // with its place.
  const Vector3 lights[7] = {{0, -0.36f, -0.3f}, {0, -0.12f, -0.38f}, {0, 0.12f, -0.38f},
                             {0, 0.38f, -0.3f},  {0, 0.58f, -0.36f},  {0, 1.06f, -0.36f},
                             {0, 1.32f, 0}};
  for (int i = 0; i < 7; ++i) {
    engine::Transform* light = alien.transform().getChild(i);
    light->setLocalPosition(lights[i]);
    facing.lights.push_back({*light, lights[i]});
  }
}

}  // namespace scenes
