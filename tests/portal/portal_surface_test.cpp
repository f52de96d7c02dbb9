// The portal surface the controller sizes: its material instance, the visibility test, the
// material writes, and the geometry the portal cameras fit their window to.
#include "portal/portal_surface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/math/curve.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "tests/portal/portal_test_support.h"
#include "tests/support/headset.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"
#include "xr/runtime.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Camera;
using engine::Curve;
using engine::LogCapture;
using engine::Material;
using engine::Quaternion;
using engine::Rect;
using engine::SceneObject;
using engine::StereoEye;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using test_support::nearEach;

// A 1 m quad at the origin facing −z (its front), under a portal, and a camera 2 m in front of it
// looking at it. A running headset with a display when asked for stereo.
struct SurfaceScene {
  // The order of these steps matters. Adding the PortalSurface enables it at once, and enabling
  // looks for a Portal above it and takes the material from the renderer, so both must already be
  // in place by then.
  explicit SurfaceScene(bool stereo = false,
                        const std::string& shader = "Luminarch/Portals/PortalSurface") {
    // Stereo is settled before the surface exists. Without this call the runtime reports no stereo
    // and a right-eye texture is not written to the material.
    if (stereo) test_support::startHeadset(world, headset);
    portal.addComponent<Portal>();
    surfaceObject.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world));
    source = &material(world, shader);
    surfaceObject.addComponent<engine::MeshRenderer>().setSharedMaterial(*source);
    // From here on the renderer holds the surface's own instance, so source is the way to reach
    // the material it was given.
    surface = &surfaceObject.addComponent<PortalSurface>();
    cameraObject.transform().setPosition({0, 0, -2});
    // The near plane must lie closer than the nearest surface a test looks at. With the camera
    // 0.05 behind the quad, a near plane at 0.1 would cut the quad off and the visibility test
    // would fail for the wrong reason.
    camera.setNearClipPlane(0.01f);
  }

  // Looked up on each call because disabling and enabling replaces the instance. The surface must
  // be enabled: when it is disabled the pointer is null and this would dereference it.
  Material& working() const { return *surface->MyMaterialInstance(); }
  // The culling flag is skipped by default because it stays false until a frame has been rendered,
  // and most tests ask before stepping the world. The call is not a pure query: going out of range
  // also writes to the material.
  bool visible(bool ignoreDistance = false, float offset = 0, bool ignoreCulling = true) {
    return surface->VisibleFromCamera(camera, ignoreDistance, offset, ignoreCulling);
  }
  // Sets the world pose without stepping, and VisibleFromCamera sees the new pose straight away.
  // Moving the surface is different: its plane and bounds are read only after a frame.
  void look(const Vector3& at, const Quaternion& rotation) {
    cameraObject.transform().setPositionAndRotation(at, rotation);
  }

  test_support::StubLoader headset{true};  // outlives the world
  QuietWorld world;
  // The references below are initialised in the order they are declared, so world must stand above
  // them and cameraObject above camera.
  SceneObject& portal = world.createObject("Portal");
  SceneObject& surfaceObject = world.createObject("Surface", &portal.transform());
  SceneObject& cameraObject = world.createObject("Camera");
  Camera& camera = cameraObject.addComponent<Camera>();
  PortalRenderer& renderer = world.createObject("Renderer").addComponent<PortalRenderer>();
  // Both pointers are filled in by the constructor body, since they depend on components being
  // added in a set order.
  Material* source = nullptr;
  PortalSurface* surface = nullptr;
};

// Gives each TEST_F a new scene without stereo and with the portal shader. Tests that need stereo,
// another shader or one scene per case build a SurfaceScene of their own.
struct SurfaceTest : ::testing::Test, SurfaceScene {};

TEST_F(SurfaceTest, EnablingMakesItsOwnMaterialAndDisablingGivesTheSourceBack) {
  Material* instance = surface->MyMaterialInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance, source);
  // The instance keeps the source's name and adds the object's, so two surfaces that share a
  // material can be told apart.
  EXPECT_EQ(instance->name(), "Luminarch/Portals/PortalSurface (for Surface)");
  EXPECT_EQ(surfaceObject.getComponent<engine::MeshRenderer>()->sharedMaterial(), instance);
  EXPECT_EQ(surface->Material.get(), source);  // taken from the renderer
  // BlendColor has not been touched here, so this is its default, opaque black, written on
  // enabling.
  EXPECT_EQ(instance->getColor("_FadeColor"), (engine::Color{0, 0, 0, 1}));

  // Disabling drops the instance and puts the source back on the renderer, so working() must not
  // be called after this.
  surface->setEnabled(false);
  EXPECT_EQ(surface->MyMaterialInstance(), nullptr);
  EXPECT_EQ(surfaceObject.getComponent<engine::MeshRenderer>()->sharedMaterial(), source);
  // Distance and culling are both skipped and the camera still looks straight at the front, which
  // leaves the disabled surface as the reason for the false.
  EXPECT_FALSE(visible(true, 0, true));
}

TEST(Surface, EnableWritesTheBlendColourAndReadsTheCurrentBlend) {
  SurfaceScene scene;
  // The constructor has already enabled the surface once. Switching the object off and on runs the
  // enabling again, this time with the values set in between.
  scene.surfaceObject.setActive(false);
  // Written to the source while no instance exists. The next instance is made from the source, so
  // it starts with 0.3, and the surface reads its current blend from there.
  scene.source->setFloat("_FadeColorBlend", 0.3f);
  scene.surface->BlendColor = {0.1f, 0.2f, 0.3f, 1};
  LogCapture capture(scene.world.logger());
  scene.surfaceObject.setActive(true);
  EXPECT_EQ(scene.working().getColor("_FadeColor"), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
  // The blend colour goes to the instance alone. Writing it to the source would recolour whatever
  // else shares that material.
  EXPECT_NE(scene.source->getColor("_FadeColor"), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_FLOAT_EQ(scene.surface->_currentDistanceBlend, 0.3f);
  EXPECT_TRUE(capture.lines().empty());  // it has a portal above it
}

TEST(Surface, WithoutAPortalAboveItWarnsAndStillWorks) {
  QuietWorld world;
  // Created without a parent, so the search for a Portal finds nothing.
  SceneObject& o = world.createObject("Lonely");
  o.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world));
  o.addComponent<engine::MeshRenderer>().setSharedMaterial(
      material(world, "Luminarch/Portals/PortalSurface"));
  // Capturing starts before the component is added, because the warning is logged while it is
  // being enabled.
  LogCapture capture(world.logger());
  auto& surface = o.addComponent<PortalSurface>();
  // An assertion rather than an expectation, since the next checks index the first line and would
  // read past the end of an empty list.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(capture.lines()[0].text,
            "<color=#FFB900><b>[PORTALS] </b></color>Lonely a PortalSurface needs to be a child "
            "gameObject of a Portal");
  // The warning does not stop the set-up: the surface still gets its material instance.
  EXPECT_NE(surface.MyMaterialInstance(), nullptr);
}

TEST_F(SurfaceTest, APlaneFollowsTheSurfaceEveryFrame) {
  surfaceObject.transform().setPositionAndRotation({1, 2, 3}, Quaternion::euler(0, 90, 0));
  // The plane is brought up to the transform during a frame, so it is read after a step and not
  // right after the move.
  world.step(kFrame);
  // The front is local −z, and a quarter turn about y takes it to −x. The plane satisfies
  // dot(normal, p) + distance = 0, so at (1, 2, 3) the dot product is −1 and the distance is 1.
  EXPECT_TRUE(nearEach(surface->plane().normal, {-1, 0, 0}));
  EXPECT_NEAR(surface->plane().distance, 1, 1e-5f);
}

TEST_F(SurfaceTest, TheDistanceTestPassesAtExactlyTheLimit) {
  struct Case {
    float maxDistance;
    bool ignoreDistance;
    bool visible;
  };
  // The camera is 2 m from the surface.
  const Case cases[] = {
      {2, false, true}, {1.999f, false, false}, {1.999f, true, true}, {200, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxDistance);
    // Hides the fixture's scene with a new one for each case, because tooFar() is state kept on
    // the surface between calls.
    SurfaceScene scene;
    scene.surface->maxRenderingDistance = c.maxDistance;
    EXPECT_EQ(scene.visible(c.ignoreDistance), c.visible);
    // With the view clear, distance alone decides, so the two answers are opposites. In the third
    // case the surface is past its limit of 1.999 but the test is skipped, and tooFar() stays
    // false with it.
    EXPECT_EQ(scene.surface->tooFar(), !c.visible);
  }
}

TEST_F(SurfaceTest, OutOfRangeTheEndValuesAreWrittenOnceOnTheWayOut) {
  surface->useAlbedoAlphaFading = true;
  surface->colorBlendingCurve = Curve::linear(0, 0, 1, 1);
  surface->albedoAlphaFadeCurve = Curve::linear(0, 10, 1, 20);
  // Only the curve is set here, not useRefractionFading, so its end value of −3 must not reach the
  // material.
  surface->refractionFadingCurve = Curve::linear(0, -1, 1, -3);  // switched off
  surface->maxRenderingDistance = 0;                             // as at energy volume 0
  // The call itself does the writing. Finding the camera 2 m away against a limit of 0, it writes
  // each switched-on curve's value at 1: 1 for the blend and 20 for the alpha.
  EXPECT_FALSE(visible());
  EXPECT_FLOAT_EQ(working().getFloat("_FadeColorBlend"), 1);
  EXPECT_FLOAT_EQ(working().getFloat("_AlbedoAlpha"), 20);
  EXPECT_FLOAT_EQ(working().getFloat("_refraction"), 0);

  // A marker value that no curve end produces. If the next call wrote again, it would be back at
  // 1.
  working().setFloat("_FadeColorBlend", 0.25f);
  EXPECT_FALSE(visible());
  EXPECT_FLOAT_EQ(working().getFloat("_FadeColorBlend"), 0.25f);  // no second write

  surface->maxRenderingDistance = 5;
  // Coming back within range clears tooFar(), which arms the write for the next time out. The
  // fades for the new distance are left to UpdateMaterial.
  EXPECT_TRUE(visible());
  EXPECT_FALSE(surface->tooFar());
  EXPECT_FLOAT_EQ(working().getFloat("_FadeColorBlend"), 0.25f);  // coming back writes nothing
  surface->maxRenderingDistance = 1;
  EXPECT_FALSE(visible());
  EXPECT_FLOAT_EQ(working().getFloat("_FadeColorBlend"), 1);  // out again: written again
}

TEST_F(SurfaceTest, TheCameraMayStandUpToOffsetBehindThePlane) {
  struct Case {
    const char* name;
    Vector3 at;
    Quaternion rotation;
    float offset;
    bool visible;
  };
  // A camera behind the quad has to look along −z to have it in view. Without the turn the frustum
  // would reject these cases before the offset mattered.
  const Quaternion back = Quaternion::euler(0, 180, 0);
  // The offset is how far past the plane the camera may be: 0.05 behind passes with 0.1 but not
  // with 0, and 0.2 behind is too far even with 0.1.
  const Case cases[] = {
      {"in front", {0, 0, -1}, Quaternion::identity(), 0, true},
      {"0.05 behind, offset 0.1", {0, 0, 0.05f}, back, 0.1f, true},
      {"0.05 behind, offset 0", {0, 0, 0.05f}, back, 0, false},
      {"0.2 behind, offset 0.1", {0, 0, 0.2f}, back, 0.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look(c.at, c.rotation);
    // Distance and culling are skipped, so only the side of the plane and the frustum can decide.
    EXPECT_EQ(visible(true, c.offset), c.visible);
  }
}

TEST_F(SurfaceTest, TheCullingFlagIsSkippableButTheFrustumIsNot) {
  EXPECT_FALSE(visible(false, 0, false));  // nothing has been rendered yet
  EXPECT_TRUE(visible(false, 0, true));
  // Rendering a frame sets the renderer's visible flag, which the call with ignoreCulling false
  // depends on.
  world.step(kFrame);  // the camera renders it
  EXPECT_TRUE(visible(false, 0, false));
  // No frame runs after this turn, so the rejection comes from a frustum built from the camera's
  // present pose and not from anything remembered from the last render.
  look({0, 0, -2}, Quaternion::euler(0, 180, 0));  // facing away
  EXPECT_FALSE(visible(false, 0, true));
}

TEST_F(SurfaceTest, ASurfaceExactlyOnTheMovedNearPlaneIsSeen) {
  // 5 cm in front with a 10 cm near plane moved back by the 5 cm it reaches through: the plane
  // lies on the surface, and rounding must not drop it.
  camera.setNearClipPlane(0.1f);
  // The offset 0.1 + z puts the moved near plane exactly at the surface: the plane lies 0.1 − (0.1
  // + z) = −z ahead of the camera. At z = −0.05 the offset is 0.05; at −0.3 it is −0.2 and moves
  // the plane forward instead of back.
  for (const float z : {-0.05f, -0.3f, -0.0731f}) {
    look({0.1f, -0.2f, z}, Quaternion::identity());
    EXPECT_TRUE(visible(true, 0.1f + z)) << z;
  }
  // Truly in front of the moved plane by a millimetre, it is not.
  look({0, 0, -0.05f}, Quaternion::identity());
  // An offset of 0.049 leaves the near plane 0.1 − 0.049 = 0.051 ahead, a millimetre beyond the
  // surface at 0.05. The allowance for rounding must be smaller than that.
  EXPECT_FALSE(visible(true, 0.049f));
}

// ---------------------------------------------------------------------------------------------
// UpdateMaterial

TEST(SurfaceMaterial, UpdateMaterialWritesPerEyeTexturesAndFades) {
  struct Case {
    const char* name;
    StereoEye eye;
    bool stereo;
    bool texture;
    int depth;
    float distance;
    // Expected writes; nullopt: the sentinel stays.
    bool left, right;
    // The left eye gives 0, and both the right eye and mono give 1. The value is written even when
    // no texture is passed or stereo is off, but not when the depth is past the deepest rendered
    // level.
    std::optional<int> forceEye, transparency;
    std::optional<float> t;  // fades at this parameter; 1 means the end values
  };
  // Within the rendered depth the fade parameter is distance / maxRenderingDistance, so 2.5 / 5 =
  // 0.5 and 10 / 5 = 2. Level 3 is one too deep: it gets the end values and no other write. Depth
  // −1 gets its texture but no fades. The right texture also needs stereo, and mono sets neither
  // texture.
  const Case cases[] = {
      {"too deep", StereoEye::Left, false, true, 3, 2.5f, false, false, std::nullopt, std::nullopt,
       1.0f},
      {"deepest rendered level", StereoEye::Left, false, true, 2, 2.5f, true, false, 0, 1, 0.5f},
      {"depth -1", StereoEye::Left, false, true, -1, 2.5f, true, false, 0, 1, std::nullopt},
      {"right eye, no stereo", StereoEye::Right, false, true, 0, 2.5f, false, false, 1, 1, 0.5f},
      {"right eye, stereo", StereoEye::Right, true, true, 0, 2.5f, false, true, 1, 1, 0.5f},
      {"no texture", StereoEye::Left, false, false, 0, 2.5f, false, false, 0, 1, 0.5f},
      {"mono", StereoEye::Mono, true, true, 0, 2.5f, false, false, 1, 1, 0.5f},
      {"beyond the range, unclamped", StereoEye::Left, false, true, 0, 10, true, false, 0, 1, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceScene scene(c.stereo);
    // Checked first, because if the headset had failed to start, the stereo rows would fail in a
    // way that looks like a fault in the material writes.
    ASSERT_EQ(scene.world.service<xr::Runtime>().stereoEnabled(), c.stereo);
    PortalSurface& s = *scene.surface;
    s.maxRenderingDistance = 5;
    s.useAlbedoAlphaFading = true;
    s.useRefractionFading = true;
    // The three curves have different starts and slopes, so a value taken from the wrong curve
    // shows up. At 0.5 they give 0.5, 15 and −2.
    s.colorBlendingCurve = Curve::linear(0, 0, 1, 1);
    s.albedoAlphaFadeCurve = Curve::linear(0, 10, 1, 20);
    s.refractionFadingCurve = Curve::linear(0, -1, 1, -3);
    Material& m = scene.working();
    // Sentinels that none of the cases would write, so a property left alone can be told from one
    // written with its default. They go on the instance, since later changes to the source would
    // not be seen there.
    m.setInt("_ForceEye", 7);
    m.setInt("_useTransparency", 5);
    m.setFloat("_FadeColorBlend", -50);
    m.setFloat("_AlbedoAlpha", -50);
    m.setFloat("_refraction", -50);
    auto& view = scene.world.createAsset<engine::RenderTexture>(16, 16, 0);

    // A null texture is allowed: both texture slots stay empty while the eye, the transparency and
    // the fades are still written.
    s.UpdateMaterial(c.eye, c.texture ? &view : nullptr, scene.renderer, c.depth, c.distance);
    EXPECT_EQ(m.getTexture("_TexLeft"), c.left ? &view : nullptr);
    // The surface keeps its own reference to the texture it last put in the material, and the two
    // must agree.
    EXPECT_EQ(s._currentTexLeft.get(), c.left ? &view : nullptr);
    EXPECT_EQ(m.getTexture("_TexRight"), c.right ? &view : nullptr);
    EXPECT_EQ(s._currentTexRight.get(), c.right ? &view : nullptr);
    EXPECT_EQ(m.getInt("_ForceEye"), c.forceEye.value_or(7));
    EXPECT_EQ(m.getInt("_useTransparency"), c.transparency.value_or(5));
    if (c.t) {
      EXPECT_FLOAT_EQ(m.getFloat("_FadeColorBlend"), *c.t);
      // The curves continue in a straight line past 1, so at a parameter of 2 the alpha is 30 and
      // the refraction −5.
      EXPECT_FLOAT_EQ(m.getFloat("_AlbedoAlpha"), 10 + 10 * *c.t);
      EXPECT_FLOAT_EQ(m.getFloat("_refraction"), -1 - 2 * *c.t);
    } else {
      EXPECT_FLOAT_EQ(m.getFloat("_FadeColorBlend"), -50);
      EXPECT_FLOAT_EQ(m.getFloat("_AlbedoAlpha"), -50);
      EXPECT_FLOAT_EQ(m.getFloat("_refraction"), -50);
    }
  }
}

TEST_F(SurfaceTest, OnlyTheSwitchedOnFadesAreWrittenAndTheBlendIsRemembered) {
  // Kept before it is replaced, to test the untouched default at the end.
  const Curve defaultCurve = surface->colorBlendingCurve;
  surface->maxRenderingDistance = 4;
  surface->colorBlendingCurve = Curve::linear(0, 0, 1, 1);
  working().setFloat("_AlbedoAlpha", -50);
  working().setFloat("_refraction", -50);
  // 1 / 4 = 0.25, and the straight curve returns it unchanged.
  surface->UpdateMaterial(StereoEye::Left, nullptr, renderer, 0, 1);
  EXPECT_FLOAT_EQ(working().getFloat("_FadeColorBlend"), 0.25f);
  EXPECT_FLOAT_EQ(surface->_currentDistanceBlend, 0.25f);
  // Neither switch has been set in this test, so both fades are off by default and their sentinels
  // survive.
  EXPECT_FLOAT_EQ(working().getFloat("_AlbedoAlpha"), -50);
  EXPECT_FLOAT_EQ(working().getFloat("_refraction"), -50);
  // The default curve runs from -99 to 99, not from 0 to 1.
  surface->colorBlendingCurve = defaultCurve;
  // 3 / 4 = 0.75 of the way from −99 to 99 is −99 + 198 × 0.75 = 49.5.
  surface->UpdateMaterial(StereoEye::Left, nullptr, renderer, 0, 3);
  EXPECT_NEAR(working().getFloat("_FadeColorBlend"), 49.5f, 1e-4f);
}

TEST(SurfaceMaterial, EyeTransparencyAndPositionWritesCheckTheMaterial) {
  struct Case {
    const char* shader;
    bool hasPortalProperties;
  };
  const Case cases[] = {{"Luminarch/Portals/PortalSurface", true}, {"Unlit/Color", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    SurfaceScene scene(false, c.shader);
    PortalSurface& s = *scene.surface;
    Material& m = scene.working();
    s.TurnOffForceEye();
    // On a material without the property the call must change nothing, so the property is still
    // absent afterwards.
    EXPECT_EQ(m.hasProperty("_ForceEye"), c.hasPortalProperties);
    if (c.hasPortalProperties) {
      // −1 stands for no forced eye; 0 and 1 force the left and the right.
      EXPECT_EQ(m.getInt("_ForceEye"), -1);
    }
    s.ForceLeftEye();
    if (c.hasPortalProperties) {
      EXPECT_EQ(m.getInt("_ForceEye"), 0);
    }
    s.UpdatePositionsInMaterial({1, 2, 3}, {0, 0, 1});
    EXPECT_EQ(m.hasProperty("_WorldPos"), c.hasPortalProperties);
    if (c.hasPortalProperties) {
      // Position and direction are both stored with a fourth component of 0.
      EXPECT_EQ(m.getVector("_WorldPos"), (Vector4{1, 2, 3, 0}));
      EXPECT_EQ(m.getVector("_WorldDir"), (Vector4{0, 0, 1, 0}));
    }
    // Written whether or not the shader has it.
    s.DisableTransparancy();
    EXPECT_EQ(m.getInt("_useTransparency"), 0);
    s.EnableTransparancy();
    // This is the telling check for Unlit/Color: a 1 can be read back only if the write went
    // through.
    EXPECT_EQ(m.getInt("_useTransparency"), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(SurfaceTest, TheClosestPointOnTheBoundsIsFlattenedOntoThePlane) {
  // The quad's box is flat at z = 0 and reaches 0.5 to each side, so x is clamped from 2 to 0.5, y
  // stays at 0.2 and z goes from −3 to 0.
  EXPECT_TRUE(
      nearEach(surface->ClosestPointOnBoundsFlattenedToPlane({2, 0.2f, -3}), {0.5f, 0.2f, 0}));
  // Turned 45 degrees, the box around the quad has depth: the box point is moved onto the plane.
  surfaceObject.transform().setRotation(Quaternion::euler(0, 45, 0));
  // The plane has to follow the rotation before the point is flattened onto it.
  world.step(kFrame);
  // Half the turned box's width, about 0.354. The point (2, 0, 0) is clamped to (h, 0, 0), and
  // dropping that along the plane's normal, which runs diagonally in x and z, takes away half of h
  // in each: (h / 2, 0, −h / 2).
  const float h = 0.5f * std::sqrt(0.5f);
  EXPECT_TRUE(
      nearEach(surface->ClosestPointOnBoundsFlattenedToPlane({2, 0, 0}), {h / 2, 0, -h / 2}));
}

TEST_F(SurfaceTest, PortalBoundsAreTheScaledCornersInOrder) {
  struct Case {
    Quaternion rotation;
    std::array<Vector3, 4> corners;
  };
  // The order is bottom left, bottom right, top left, top right in the surface's own frame. A half
  // turn therefore swaps left and right in world space and leaves the heights alone.
  const Case cases[] = {
      {Quaternion::identity(), {{{0, 0.5f, 3}, {2, 0.5f, 3}, {0, 3.5f, 3}, {2, 3.5f, 3}}}},
      {Quaternion::euler(0, 180, 0), {{{2, 0.5f, 3}, {0, 0.5f, 3}, {2, 3.5f, 3}, {0, 3.5f, 3}}}},
  };
  // The parent's scale counts as well as the surface's: 2 wide and 3 high around (1, 2, 3) gives x
  // from 0 to 2 and y from 0.5 to 3.5.
  portal.transform().setLocalScale({2, 1, 1});
  surfaceObject.transform().setLocalScale({1, 3, 1});
  for (const Case& c : cases) {
    surfaceObject.transform().setPositionAndRotation({1, 2, 3}, c.rotation);
    // Taken right after the move with no frame in between, so the corners come from the transform
    // as it is now.
    const PortalSurface::Corners corners = surface->GetPortalBounds(camera, 0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(nearEach(corners[i], c.corners[i])) << i;
  }
}

TEST_F(SurfaceTest, AViewMissingTheSurfaceLeavesItsCornersUnchanged) {
  look({10, 0, -1}, Quaternion::identity());
  // A copy, while the next call returns a reference to a buffer the surface keeps.
  const PortalSurface::Corners expected = surface->GetPortalBounds(camera, 0);
  const PortalSurface::Corners& result = surface->ShrinkPointsToBounds(camera, 0, false);
  // Compared exactly: when view and surface do not overlap, the corners are neither shrunk nor
  // pushed away from the camera.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(result[i], expected[i]) << i;
}

TEST_F(SurfaceTest, AViewInsideTheSurfaceShrinksTheCornersToItPushedAwayFromTheCamera) {
  look({0, 0, -1}, Quaternion::identity());
  camera.setFieldOfView(30);
  // The camera is 1 m from the plane and sees 15 degrees to each side, so e = tan(15°), about
  // 0.268, well inside the quad's 0.5.
  const float e = std::tan(engine::kPi / 12);  // half the view's extent on the plane
  // A reference to a buffer that every call reuses. A caller that needs the corners beyond the
  // next call has to copy them.
  const PortalSurface::Corners& result = surface->ShrinkPointsToBounds(camera, 0, false);
  const Vector3 fitted[4] = {{-e, -e, 0}, {e, -e, 0}, {-e, e, 0}, {e, e, 0}};
  const Vector3 cam{0, 0, -1};
  for (std::size_t i = 0; i < 4; ++i) {
    // Each corner moves on by 2.5 % of its offset from the camera. For the first one z goes from 0
    // to 0.025 and x from −0.268 to about −0.275.
    EXPECT_TRUE(nearEach(result[i], fitted[i] + (fitted[i] - cam) * 0.025f)) << i;
  }
  // The same buffer on every call.
  EXPECT_EQ(&surface->ShrinkPointsToBounds(camera, 0, false), &result);
}

TEST_F(SurfaceTest, RaysPointingAwayFromThePlaneLandTwentyFiveTimesFartherFlattened) {
  // Looking away with a 90 degree view: the view's corners, 25 times as far, reach x = 0.3 on the
  // plane, so only the strip x 0.3..0.5 of the quad remains.
  const Vector3 cam{25.3f, 0, -1};
  // Each corner ray spreads one metre sideways for each metre of depth. Taken 25 times, the sides
  // land at 25.3 − 25 = 0.3 and 25.3 + 25 = 50.3, and flattening drops the depth. The overlap with
  // the quad is x from 0.3 to 0.5 at its full height.
  look(cam, Quaternion::euler(0, 180, 0));
  camera.setFieldOfView(90);
  const PortalSurface::Corners& result = surface->ShrinkPointsToBounds(camera, 0, false);
  const Vector3 fitted[4] = {{0.3f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.3f, 0.5f, 0}, {0.5f, 0.5f, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(nearEach(result[i], fitted[i] + (fitted[i] - cam) * 0.025f, 2e-3f)) << i;
  }
}

TEST_F(SurfaceTest, RaysParallelToThePlaneLandTwentyFiveTimesFartherFlattened) {
  // Rotations by a third of a turn about (1, 1, 1) only permute the axes, so the numbers stay
  // exact: the surface faces −y (its plane is y = 0) and the camera, 1 m behind it, looks along
  // +x. Its view runs from straight ahead (x = 0 in view space) to the right, so the left edge's
  // rays are exactly parallel to the plane and the right edge's point away from it.
  surfaceObject.transform().setRotation({-0.5f, -0.5f, -0.5f, 0.5f});
  const Vector3 cam{-25, 1, 25.3f};
  look(cam, {0.5f, 0.5f, 0.5f, 0.5f});
  engine::Matrix4x4 projection = engine::Matrix4x4::identity();  // near 1, far 2, x from 0 to 2
  // Shifts the view sideways so that x / depth runs from 0 to 2 instead of −1 to 1, which makes
  // the left edge point straight ahead.
  projection(0, 2) = 1;
  projection(2, 2) = -3;
  projection(2, 3) = -4;
  projection(3, 2) = -1;
  projection(3, 3) = 0;
  camera.setProjectionMatrix(projection);
  world.step(kFrame);
  // Zero tolerance on purpose: with the slightest tilt the left edge's rays would cross the plane
  // somewhere far off, and the parallel case would go untested.
  ASSERT_TRUE(nearEach(surface->plane().normal, {0, -1, 0}, 0));

  // All four corners, 25 times as far and flattened, fall on the line x = 0, z 0.3..50.3 of the
  // plane: in the surface's own frame the strip x 0.3..0.5 at y = 0, of no height.
  const PortalSurface::Corners& result = surface->ShrinkPointsToBounds(camera, 0, false);
  const Quaternion rotation = surfaceObject.transform().rotation();
  for (std::size_t i = 0; i < 4; ++i) {
    // Even indices are the left corners and odd ones the right. Top and bottom corners coincide
    // because the strip has no height.
    const Vector3 p = rotation * Vector3{i % 2 == 0 ? 0.3f : 0.5f, 0, 0};
    EXPECT_TRUE(nearEach(result[i], p + (p - cam) * 0.025f, 2e-3f)) << i;
  }
}

TEST(SurfaceRects, RectanglesMustOverlapStrictly) {
  struct Case {
    const char* name;
    Rect a, b;
    bool intersects;
    Rect area;
  };
  // A rectangle is x, y, width, height. In the first row both axes overlap from 1 to 2, giving {1,
  // 1, 1, 1}; when only an edge is shared the answer is no.
  const Case cases[] = {
      {"overlapping", {0, 0, 2, 2}, {1, 1, 2, 2}, true, {1, 1, 1, 1}},
      {"one inside the other", {0, 0, 4, 4}, {1, 1, 1, 2}, true, {1, 1, 1, 2}},
      {"sharing the right edge", {0, 0, 1, 1}, {1, 0, 1, 1}, false, {0, 0, 0, 0}},
      {"sharing the top edge", {0, 0, 1, 1}, {0, 1, 1, 1}, false, {0, 0, 0, 0}},
      {"apart", {0, 0, 1, 1}, {5, 5, 1, 1}, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with nines to show that the area is written in both outcomes: without an overlap it
    // is set to zero and does not keep the old contents.
    Rect area{9, 9, 9, 9};
    EXPECT_EQ(PortalSurface::RectIntersects(c.a, c.b, area), c.intersects);
    EXPECT_EQ(area, c.area);
    // The order of the two rectangles must not change the answer or the area.
    Rect swapped{9, 9, 9, 9};
    EXPECT_EQ(PortalSurface::RectIntersects(c.b, c.a, swapped), c.intersects);
    EXPECT_EQ(swapped, c.area);
  }
}

TEST(SurfaceRects, ARectangleSpansItsPoints) {
  // x runs from −1 to 3 and y from −2 to 5, so the rectangle starts at (−1, −2) and is 4 wide and
  // 7 high.
  EXPECT_EQ(PortalSurface::CreateRectFromPoints({{{1, 2}, {-1, 5}, {3, -2}, {0, 0}}}),
            (Rect{-1, -2, 4, 7}));
  // Points that coincide give a rectangle of no size at that point. As overlaps are strict, it
  // shares no area with anything.
  EXPECT_EQ(PortalSurface::CreateRectFromPoints({{{1, 2}, {1, 2}, {1, 2}, {1, 2}}}),
            (Rect{1, 2, 0, 0}));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
