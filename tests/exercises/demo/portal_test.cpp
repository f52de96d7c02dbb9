// The demo's portal: the view texture it makes and hands to its partner's view camera, and the
// view camera standing to it as the main camera stands to the partner, turned half about up.
#include "exercises/demo/portal.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace demo_test {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::kFrame;

constexpr float kTolerance = 1e-4f;

class PortalTest : public ::testing::Test {
 protected:
  PortalTest() {
    world.service<engine::RenderPipeline>().setScreenSize(640, 360);
    eye.setTag("MainCamera");
    eye.addComponent<engine::Camera>();
    for (Portal* p : {&red, &blue}) {
      engine::SceneObject& o = p->sceneObject();
      engine::SceneObject& surface = world.createObject("Surface", &o.transform());
      surface.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world));
      auto* shader = world.service<engine::Shaders>().find("Unlit/Texture");
      surface.addComponent<engine::MeshRenderer>().setSharedMaterial(
          world.createAsset<engine::Material>(shader));
      engine::SceneObject& view = world.createObject("View", &o.transform());
      p->PortalView = view.addComponent<engine::Camera>();
    }
    red.Other = blue;
    blue.Other = red;
    red.transform().setPosition({1, 1.5f, 4});
    red.transform().setRotation(Quaternion::euler(0, 180, 0));
    blue.transform().setPosition({-6, 1, 10});
    blue.transform().setRotation(Quaternion::euler(0, 90, 0));
  }
  static engine::Material* surfaceMaterial(const Portal& p) {
    return p.getComponentInChildren<engine::MeshRenderer>()->sharedMaterial();
  }

  test_support::QuietWorld world;
  engine::SceneObject& eye = world.createObject("Eye");
  Portal& red = world.createObject("Red").addComponent<Portal>();
  Portal& blue = world.createObject("Blue").addComponent<Portal>();
};

TEST_F(PortalTest, EachShowsWhatItsPartnersViewCameraRenders) {
  world.step(kFrame);
  for (Portal* p : {&red, &blue}) {
    engine::RenderTexture* texture = p->viewTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 640);
    EXPECT_EQ(texture->height(), 360);
    EXPECT_EQ(texture->depthBits(), 24);
    EXPECT_EQ(p->Other->PortalView->targetTexture(), texture);
    EXPECT_EQ(surfaceMaterial(*p)->mainTexture(), texture);
  }
  EXPECT_NE(red.viewTexture(), blue.viewTexture());
}

TEST_F(PortalTest, TheViewCameraStandsToItsPortalAsTheEyeToThePartnerTurnedHalf) {
  // The eye in front of blue, off to one side and looking back at it.
  eye.transform().setPosition(blue.transform().transformPoint({0.5f, 0.3f, 2}));
  eye.transform().setRotation(blue.transform().rotation() * Quaternion::euler(10, 170, 0));
  world.step(kFrame);
  const engine::Transform& view = red.PortalView->transform();
  EXPECT_TRUE(Vector3::distance(view.localPosition(), {-0.5f, 0.3f, -2}) < kTolerance)
      << view.localPosition().toString();
  // The same look relative to red as the eye's relative to blue, turned half about up.
  const Quaternion half = Quaternion::angleAxis(180, Vector3::up());
  const Quaternion eyeToBlue =
      Quaternion::inverse(blue.transform().rotation()) * eye.transform().rotation();
  const Quaternion viewToRed = Quaternion::inverse(red.transform().rotation()) * view.rotation();
  EXPECT_LT(Quaternion::angle(viewToRed, half * eyeToBlue), 0.05f);
  EXPECT_NEAR(red.PortalView->nearClipPlane(), Vector3(0.5f, 0.3f, 2).magnitude(), kTolerance);

  // Blue's view camera does the same relative to red.
  const Vector3 v = red.transform().inverseTransformPoint(eye.transform().position());
  EXPECT_TRUE(Vector3::distance(blue.PortalView->transform().localPosition(), {-v.x, v.y, -v.z}) <
              kTolerance);
}

TEST_F(PortalTest, APartnersScaleCountsInTheEyesPlace) {
  blue.transform().setLocalScale(Vector3::one() * 2);
  eye.transform().setPosition(blue.transform().transformPoint({1, 0, 3}));
  world.step(kFrame);
  // The point is (1, 0, 3) in blue's scaled space: 2 m and 6 m away in the world.
  EXPECT_TRUE(Vector3::distance(red.PortalView->transform().localPosition(), {-1, 0, -3}) <
              kTolerance);
  EXPECT_NEAR(red.PortalView->nearClipPlane(), std::sqrt(10.0f), kTolerance);
}

}  // namespace
}  // namespace demo_test
