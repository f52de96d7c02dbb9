// The GL benchmarks' room: 6 x 3 x 6 m of lit walls, a grid of crates, a lit sphere, a sun and
// two lamps, and a portal surface showing two views (drawn each frame by their own cameras when
// asked), seen by a head camera in stereo for the simulated headset.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "xr/runtime.h"

namespace bench {

// The loader is initialised synchronously first, so that it is in place when the subsystems are
// started on the next line; keep this order.
inline void startHeadset(engine::World& world) {
  auto& manager = world.service<xr::Runtime>().generalSettings()->manager();
  manager.initializeLoaderSync();
  manager.startSubsystems();
}

// Creates a new material on each call, even for a shader and color used before; objects share one
// by being handed the same reference.
inline engine::Material& benchMaterial(engine::World& world, std::string_view shader,
                                       engine::Color color) {
  engine::Material& m =
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find(shader));
  m.setColor(color);
  return m;
}

inline void benchObject(engine::World& world, const std::string& name, engine::Mesh& mesh,
                        engine::Material& m, engine::Vector3 position,
                        engine::Vector3 scale = engine::Vector3::one(),
                        engine::Quaternion rotation = engine::Quaternion::identity()) {
  engine::SceneObject& o = world.createObject(name);
  // The object is made without a parent, so the local scale set below is also its size in the
  // room.
  o.transform().setPosition(position);
  o.transform().setRotation(rotation);
  o.transform().setLocalScale(scale);
  o.addComponent<engine::MeshFilter>().setSharedMesh(mesh);
  o.addComponent<engine::MeshRenderer>().setSharedMaterial(m);
}

// The head camera at eye height, looking along +z at the portal on the north wall.
inline engine::Camera& benchHead(engine::World& world) {
  engine::SceneObject& head = world.createObject("Head");
  head.setTag("MainCamera");
  // One metre in front of the south wall's inner face at z = -3, which leaves 4.9 m to the portal
  // at z = 2.9.
  head.transform().setPosition({0, 1.6f, -2.0f});
  auto& camera = head.addComponent<engine::Camera>();
  camera.setClearFlags(engine::CameraClearFlags::SolidColor);
  camera.setNearClipPlane(0.05f);
  return camera;
}

// Everything but the renderer and the headset; the portal's views are eyeSize square.
inline void buildStereoRoom(engine::World& world, bool liveViews, int eyeSize) {
  using namespace engine;
  world.service<RenderSettings>().setAmbientLight({0.25f, 0.25f, 0.3f, 1});
  Mesh& cube = createCubeMesh(world);
  Mesh& sphere = createSphereMesh(world, 0.5f, 32, 24);
  Mesh& quad = createQuadMesh(world, 1.5f, 2.0f);
  Material& walls = benchMaterial(world, "Mindful/Lit", {0.8f, 0.78f, 0.72f, 1});
  Material& boxes = benchMaterial(world, "Mindful/Lit", {0.4f, 0.55f, 0.8f, 1});
  // Slabs are 0.1 thick and centred 0.05 outside the room, so their inner faces lie on its bounds:
  // the floor's top is at -0.05 + 0.05 = 0, the ceiling's underside at 3.05 - 0.05 = 3.
  benchObject(world, "Floor", cube, walls, {0, -0.05f, 0}, {6, 0.1f, 6});
  benchObject(world, "Ceiling", cube, walls, {0, 3.05f, 0}, {6, 0.1f, 6});
  benchObject(world, "North", cube, walls, {0, 1.5f, 3.05f}, {6, 3, 0.1f});
  benchObject(world, "South", cube, walls, {0, 1.5f, -3.05f}, {6, 3, 0.1f});
  benchObject(world, "East", cube, walls, {3.05f, 1.5f, 0}, {0.1f, 3, 6});
  benchObject(world, "West", cube, walls, {-3.05f, 1.5f, 0}, {0.1f, 3, 6});
  // Five columns from x = -2 to 2 and four rows from z = 0.5 to 2.3. A crate 0.5 high centred at
  // 0.25 stands on the floor, and the yaw varies with both indices: i = 4, j = 3 gives 68 + 93 =
  // 161 degrees.
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      benchObject(world, "Crate", cube, boxes,
                  {-2.0f + static_cast<float>(i), 0.25f, 0.5f + static_cast<float>(j) * 0.6f},
                  {0.4f, 0.5f, 0.4f}, Quaternion::euler(0, static_cast<float>(i * 17 + j * 31), 0));
    }
  }
  benchObject(world, "Sphere", sphere, benchMaterial(world, "Mindful/Lit", {0.9f, 0.3f, 0.2f, 1}),
              {0.8f, 1.2f, 1.5f});

  SceneObject& sun = world.createObject("Sun");
  // A directional light has a direction but no place, so the rotation is all it needs.
  sun.transform().setRotation(Quaternion::euler(50, -30, 0));
  sun.addComponent<Light>().setType(LightType::Directional);
  // With a range of 5 one lamp misses the floor corners on the far side (about 5.96 m away), but
  // the other lamp is about 4.18 m from them.
  for (float x : {-1.5f, 1.5f}) {
    SceneObject& lamp = world.createObject("Lamp");
    lamp.transform().setPosition({x, 2.5f, 0});
    Light& light = lamp.addComponent<Light>();
    light.setType(LightType::Point);
    light.setRange(5);
  }

  Material& portal =
      world.createAsset<Material>(world.service<Shaders>().find("Luminarch/Portals/PortalSurface"));
  portal.setInt("_ForceEye", -1);
  for (const char* name : {"_TexLeft", "_TexRight"}) {
    auto& view = world.createAsset<RenderTexture>(eyeSize, eyeSize, 24);
    portal.setTexture(name, view);
    // The textures are created and bound in both modes, so the portal's material is set up alike;
    // without live views no camera is made here to draw into them.
    if (!liveViews) continue;
    SceneObject& o = world.createObject(std::string("Portal view ") + name);
    // Both cameras get the same position and no rotation, so the left and right pictures show the
    // same view.
    o.transform().setPosition({0, 1.5f, -2.5f});
    auto& camera = o.addComponent<Camera>();
    camera.setTargetTexture(view);
    // Below the head camera, which keeps its default depth, so that the views are drawn before the
    // portal that shows them.
    camera.setDepth(-1);
    camera.setClearFlags(CameraClearFlags::SolidColor);
  }
  // 0.1 m in front of the north wall's inner face at z = 3, so the two surfaces do not fight for
  // depth.
  benchObject(world, "Portal", quad, portal, {0, 1.5f, 2.9f});
  benchHead(world);
}

}  // namespace bench
