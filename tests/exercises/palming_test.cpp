// Palming: both palm rays on the eye target and the palms close to the eyes and each other
// start the sound and fade the hands in; six seconds of it load the first scene.
#include "exercises/palming.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/ui_text.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Steps whose sums are exact in floats, so "exactly 6 s" is exactly 6 s.
constexpr float kStep = 0.25f;

// The camera at the origin looking along +z, a thin target on the eye layer just in front of
// it, and two palms facing it (their forward axes point back at the eyes).
struct PalmingScene {
  PalmingScene() {
    world.scenes().addScene("first", [this](engine::World&) { ++firstSceneBuilds; });
    SceneObject& camera = world.createObject("Camera");
    camera.setTag("MainCamera");
    camera.addComponent<engine::Camera>();
    SceneObject& target = world.createObject("EyeTarget", &camera.transform());
    target.setLayer(engine::Layers::kEyes);
    target.addComponent<engine::BoxCollider>().setSize({0.2f, 0.1f, 0.05f});

    engine::Material& skin =
        world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Mindful/Lit"));
    for (auto* r : {&leftRenderer, &rightRenderer}) r->setSharedMaterial(skin);
    palming.L = leftPalm.transform();
    palming.R = rightPalm.transform();
    palming.Lr = leftRenderer;
    palming.Rr = rightRenderer;
    palming.handMeshL = world.createAsset<engine::Mesh>();
    palming.handMeshR = world.createAsset<engine::Mesh>();
    palming.LM = engine::layerBit(engine::Layers::kEyes);
    palming.hideMR = true;
    source.setClip(engine::AudioClip::create(world, "hum", 22050, 1, 22050));
    setPalms(0.05f, 0.12f);
  }

  // Palms `halfSpread` either side of the eyes' line of sight, `ahead` in front of the eyes.
  void setPalms(float halfSpread, float ahead) {
    const Quaternion facingEyes = Quaternion::euler(0, 180, 0);
    leftPalm.transform().setPositionAndRotation({-halfSpread, 0, ahead}, facingEyes);
    rightPalm.transform().setPositionAndRotation({halfSpread, 0, ahead}, facingEyes);
  }
  void turnAway(SceneObject& palm) { palm.transform().setRotation(Quaternion::identity()); }
  float opacity() const { return leftRenderer.material()->getFloat("_Opacity"); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kStep);
  }

  engine::World world;
  int firstSceneBuilds = 0;
  SceneObject& leftPalm = world.createObject("LeftPalmAnchor");
  SceneObject& rightPalm = world.createObject("RightPalmAnchor");
  engine::SkinnedMeshRenderer& leftRenderer =
      world.createObject("LeftHand").addComponent<engine::SkinnedMeshRenderer>();
  engine::SkinnedMeshRenderer& rightRenderer =
      world.createObject("RightHand").addComponent<engine::SkinnedMeshRenderer>();
  SceneObject& object = world.createObject("Palming");
  engine::AudioSource& source = object.addComponent<engine::AudioSource>();
  Palming& palming = object.addComponent<Palming>();
};

TEST(Palming, PalmsOnTheEyesPlayTheSoundAndFadeTheHandsIn) {
  PalmingScene s;
  s.step();
  EXPECT_EQ(s.palming.AS.get(), &s.source);
  EXPECT_TRUE(s.palming.left);
  EXPECT_TRUE(s.palming.watch);
  EXPECT_TRUE(s.palming.closer);
  EXPECT_NEAR(s.palming.dist0, 0.1f, 1e-5f);
  EXPECT_NEAR(s.palming.dist1, std::hypot(0.05f, 0.12f), 1e-5f);
  EXPECT_TRUE(s.source.isPlaying());
  EXPECT_EQ(s.leftRenderer.sharedMesh(), s.palming.handMeshL.get());
  EXPECT_EQ(s.rightRenderer.sharedMesh(), s.palming.handMeshR.get());
  EXPECT_NEAR(s.opacity(), 0.25f / 5 * 0.95f + 0.05f, 1e-6f);
  s.step(19);  // 5 s
  EXPECT_NEAR(s.opacity(), 1.0f, 1e-6f);
  EXPECT_NEAR(s.rightRenderer.material()->getFloat("_Opacity"), 1.0f, 1e-6f);
}

TEST(Palming, ExactlySixSecondsDoNotYetLoadTheFirstScene) {
  PalmingScene s;
  s.step(24);
  EXPECT_EQ(s.palming.timeWatch, 6.0f);
  EXPECT_EQ(s.firstSceneBuilds, 0);
  EXPECT_NEAR(s.opacity(), 6.0f / 5 * 0.95f + 0.05f, 1e-6f);  // 1.14
  s.step();
  EXPECT_EQ(s.firstSceneBuilds, 1);
  EXPECT_EQ(s.world.scenes().activeSceneIndex(), 0);
}

TEST(Palming, PalmsTooFarOrSpreadStayIdle) {
  struct Case {
    const char* what;
    float halfSpread, ahead;
    bool closer;
  };
  const Case cases[] = {
      {"spread apart", 0.0625f, 0.12f, false},  // dist0 0.125
      {"held too far out", 0.05f, 0.3f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PalmingScene s;
    s.setPalms(c.halfSpread, c.ahead);
    s.step(8);
    EXPECT_TRUE(s.palming.watch);
    EXPECT_EQ(s.palming.closer, c.closer);
    EXPECT_FALSE(s.source.isPlaying());
    EXPECT_EQ(s.palming.timeWatch, 0.0f);
    EXPECT_FLOAT_EQ(s.opacity(), 0.05f);
    EXPECT_EQ(s.leftRenderer.sharedMesh(), nullptr);  // hidden while not palming
  }
}

TEST(Palming, TheHandMeshesStayWhenTheyAreNotToBeHidden) {
  PalmingScene s;
  s.palming.hideMR = false;
  s.step();
  s.setPalms(0.2f, 0.12f);
  s.step();
  EXPECT_EQ(s.palming.timeWatch, 0.0f);
  EXPECT_EQ(s.leftRenderer.sharedMesh(), s.palming.handMeshL.get());
}

TEST(Palming, TheSoundStartsOnlyAfterAFrameWithoutBothRays) {
  PalmingScene s;
  s.setPalms(0.05f, 0.3f);  // rays hit, palms too far
  s.step(2);
  s.setPalms(0.05f, 0.12f);  // close now: palming, but silent
  s.step(4);
  EXPECT_GT(s.palming.timeWatch, 0.9f);
  EXPECT_FALSE(s.source.isPlaying());

  s.turnAway(s.leftPalm);  // the rays lose their hit: idle
  s.step();
  EXPECT_FALSE(s.palming.watch);
  EXPECT_EQ(s.palming.timeWatch, 0.0f);
  s.setPalms(0.05f, 0.12f);  // and regain it
  s.step();
  EXPECT_TRUE(s.source.isPlaying());
  EXPECT_EQ(s.palming.timeWatch, kStep);
}

TEST(Palming, OnlyTheLeftRayCanStartTheTest) {
  PalmingScene s;
  s.turnAway(s.leftPalm);
  s.step();
  EXPECT_FALSE(s.palming.left);
  EXPECT_FALSE(s.palming.watch);
  EXPECT_FALSE(s.source.isPlaying());

  s.setPalms(0.05f, 0.12f);
  s.turnAway(s.rightPalm);
  s.step();
  EXPECT_TRUE(s.palming.left);
  EXPECT_FALSE(s.palming.watch);
}

TEST(Palming, TheReadOutShowsBothFlagsAndTheDistances) {
  EXPECT_EQ(Palming::readout(true, false, 0.1f, 0.26f, 0.31f), "True/False/0.1/0.3/0.3");
  PalmingScene s;
  engine::SceneObject& panel = s.world.createObject("Readout");
  s.palming.T = panel.addComponent<engine::UiText>();
  s.step();
  EXPECT_EQ(s.palming.T->text(), "True/True/0.1/0.1/0.1");
}

}  // namespace
