// The energy sphere's phase machine, driven by the palm-to-palm distance along the palm normals:
// a sphere made between the palms, squeezes counted while touching it, the brightness of its orb,
// the panel and the sound.
#include "exercises/energy_sphere.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "portal_experience/orb_controller.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using phase = EnergySphere::phase;
using test_support::kFrame;
using test_support::near;

// Two palms with thin colliders face each other, and a test moves them to a chosen distance, runs
// a frame and reads the phase, step count, orb, panel and sound. The exercise measures the
// distance by rays along the palm normals, so the scene places the palms by where those rays end.
// The phase depends on the one before as well as on the distance, so the order of distances in a
// test is part of its meaning. Far, middle and close are 0.5, 0.3 and 0.1 throughout.
constexpr float kPalmThickness = 0.01f;

// Builds the whole exercise without running a frame. The palms start 0.7 apart, beyond far, so a
// cycle begins when a test brings them closer.
struct SphereScene {
  SphereScene() {
    // Must be set before the palms and the template are made, since both dereference it for their
    // renderers.
    unlit = &world.createAsset<engine::Material>(
        world.service<engine::Shaders>().find("Mindful/Unlit"));
    // The left palm stands on the negative x side and faces +x, the right one faces -x, so each
    // ray meets the other palm's collider.
    exercise.left = palm("LeftPalm", engine::Layers::kLeftPalm, Vector3::right());
    exercise.right = palm("RightPalm", engine::Layers::kRightPalm, Vector3::left());
    exercise.SpherePrefab = makeTemplate();
    exercise.far = 0.5f;
    exercise.middle = 0.3f;
    exercise.close = 0.1f;
    exercise.AS = world.createObject("Sound").addComponent<engine::AudioSource>();
    exercise.AS->setVolume(0.5f);

    SceneObject& panel = world.createObject("Panel");
    exercise.info = world.createObject("Info", &panel.transform()).addComponent<engine::UiText>();
    exercise.dist = world.createObject("Dist", &panel.transform()).addComponent<engine::Slider>();
    for (auto* bar : {&exercise._far, &exercise._middle}) {
      SceneObject& o = world.createObject("Bar", &panel.transform());
      o.addComponent<engine::RectTransform>();
      *bar = o.addComponent<engine::UiImage>();
    }
    setDistance(0.7f);
  }

  // A palm facing `normal` with a thin collider across it and a line renderer for its ray.
  engine::Collider& palm(const std::string& name, int layer, Vector3 normal) {
    SceneObject& o = world.createObject(name);
    o.setLayer(layer);
    // Turns the object's up axis onto the normal, which puts the box's thin y side along the ray.
    o.transform().setRotation(Quaternion::fromToRotation(Vector3::up(), normal));
    o.addComponent<engine::BoxCollider>().setSize({0.08f, kPalmThickness, 0.1f});
    o.addComponent<engine::LineRenderer>().setSharedMaterial(*unlit);
    return *o.getComponent<engine::Collider>();
  }

  // The orb that the exercise copies: a small sphere collider and a controller whose two renderers
  // sit on child objects.
  SceneObject& makeTemplate() {
    SceneObject& t = world.createTemplate("EnergyOrb");
    t.transform().setLocalScale(Vector3::one() * 0.05f);
    t.addComponent<engine::SphereCollider>();
    auto& orb = t.addComponent<orbController>();
    for (auto* mr : {&orb.MR, &orb.MR2}) {
      auto& r = world.createObject("Mesh", &t.transform()).addComponent<engine::MeshRenderer>();
      r.setSharedMaterial(*unlit);
      *mr = r;
    }
    return t;
  }

  // Palms this far apart along their normals (the rays stop at the other palm's near face).
  void setDistance(float d, Vector3 centre = {0, 1, 0.3f}) {
    // A ray from one palm's centre stops half a thickness short of the other's centre, so the
    // centres stand that much further apart. For 0.4 they are 0.405 apart, 0.2025 to each side,
    // and the ray measures 0.4.
    const float half = (d + kPalmThickness / 2) / 2;
    exercise.left->transform().setPosition(centre + Vector3(-half, 0, 0));
    exercise.right->transform().setPosition(centre + Vector3(half, 0, 0));
    // Casts see colliders where the last physics step left them; frames of 1/72 s do not all
    // have one.
    world.service<engine::Physics>().syncTransforms();
  }
  // Moves the palms before the step, so that this very frame measures the new distance. Rotations
  // are left as they are.
  void at(float d) {
    setDistance(d);
    world.step(kFrame);
  }
  // The sphere of the current cycle, null before one is made and after its release. The exercise's
  // own `sphere` collider can still refer to the released one.
  SceneObject* sphere() const { return exercise.CurrentSphere.get(); }
  orbController* orb() const {
    return sphere() ? sphere()->getComponent<orbController>() : nullptr;
  }

  // The world is declared first because the log capture and the exercise are built from it. The
  // log is kept so that a test can search its text.
  engine::World world;
  engine::LogCapture log{world.logger()};
  engine::Material* unlit = nullptr;
  EnergySphere& exercise = world.createObject("EnergySphere").addComponent<EnergySphere>();
};

TEST(EnergySphere, ThePhaseMachineFollowsThePalmsAcrossItsThresholds) {
  SphereScene s;
  struct Step {
    float d;
    phase expected;
    int step;
  };
  // Each row goes on from the phase the row above left. The step count rises on reaching
  // finishcompress, and the palms must part past middle, back to coherent, before another squeeze
  // can count.
  const Step road[] = {
      {0.7f, phase::empty, 0},           {0.4f, phase::coherent, 0},  {0.25f, phase::compress, 0},
      {0.05f, phase::finishcompress, 1}, {0.35f, phase::coherent, 1}, {0.2f, phase::compress, 1},
      {0.05f, phase::finishcompress, 2}, {0.45f, phase::coherent, 2}, {0.6f, phase::empty, 2},
  };
  for (const Step& step : road) {
    SCOPED_TRACE(step.d);
    s.at(step.d);
    EXPECT_NEAR(s.exercise.d, step.d, 1e-4f);
    EXPECT_EQ(s.exercise._phase, step.expected);
    EXPECT_EQ(s.exercise.step, step.step);
  }
}

TEST(EnergySphere, ComingWithinFarMakesASphereBetweenThePalms) {
  SphereScene s;
  s.at(0.7f);
  EXPECT_EQ(s.sphere(), nullptr);
  s.at(0.4f);
  ASSERT_NE(s.sphere(), nullptr);
  EXPECT_EQ(s.sphere()->name(), "sphere");
  EXPECT_EQ(s.sphere()->layer(), engine::Layers::kSphere);
  EXPECT_EQ(s.exercise.sphere.get(), s.sphere()->getComponent<engine::Collider>());
  EXPECT_TRUE(near(s.sphere()->transform().position(), {0, 1, 0.3f}));
  EXPECT_TRUE(s.exercise.SphereConnect());
}

TEST(EnergySphere, BrightnessFollowsTheSqueezeAndTheStepsDone) {
  SphereScene s;
  s.at(0.7f);
  s.at(0.4f);
  s.at(0.25f);
  // Brightness is the share of the way from middle to close, plus the steps done: (0.3 - 0.25) /
  // 0.2 = 0.25 with no step yet. The orb's multiplier is 0.2 plus a tenth of that, 0.225.
  EXPECT_NEAR(s.exercise.highlight, 0.25f, 1e-3f);
  EXPECT_NEAR(s.orb()->multiplier, 0.225f, 1e-3f);

  // The frame that counts a squeeze keeps the brightness; the next compress shows the step.
  s.at(0.05f);
  EXPECT_EQ(s.exercise.step, 1);
  EXPECT_NEAR(s.exercise.highlight, 0.25f, 1e-3f);
  s.at(0.35f);
  // Stands in for three squeezes. At 0.2 the share is 0.5, so the brightness is 3.5, shown as 35
  // %, and the scale is 0.03 * 3.5 = 0.105.
  s.exercise.step = 3;
  s.at(0.2f);
  EXPECT_EQ(s.exercise._phase, phase::compress);
  EXPECT_NEAR(s.exercise.highlight, 3.5f, 1e-3f);
  EXPECT_NEAR(s.orb()->multiplier, 0.55f, 1e-3f);
  EXPECT_TRUE(near(s.sphere()->transform().localScale(), Vector3::one() * 0.105f, 1e-4f));
  EXPECT_EQ(s.exercise.info->text(), "PHASE: compress\nSTEP: 3\nSHINE: 35%\nDIST:0.20");
  EXPECT_TRUE(s.log.containsSubstring("/0.1 /0.5"));

  s.exercise.step = 20;
  s.at(0.15f);
  // Twenty steps and a share of 0.75 would make 20.75, but brightness stops at 11; multiplier and
  // scale follow the limited value.
  EXPECT_EQ(s.exercise.highlight, 11.0f);
  EXPECT_NEAR(s.orb()->multiplier, 1.3f, 1e-5f);
  EXPECT_TRUE(near(s.sphere()->transform().localScale(), Vector3::one() * 0.33f, 1e-4f));
}

TEST(EnergySphere, TheSoundTargetLeavesZeroToOneAtTheEdgesOfCompress) {
  SphereScene s;
  s.at(0.7f);
  EXPECT_EQ(s.exercise.ASvolume, 0.0f);
  s.at(0.4f);
  EXPECT_EQ(s.exercise.AS->volume(), 0.0f);  // set at once when the cycle begins
  // A second frame at the same distance: the first one began the cycle and silenced the source,
  // this one sets the target for coherent.
  s.at(0.4f);
  EXPECT_FLOAT_EQ(s.exercise.ASvolume, 0.1f);
  s.at(0.25f);
  s.at(0.05f);  // below close: above 1
  // The frame that leaves compress still works out the target by the compress rule, unclamped:
  // (0.3 - 0.05) / 0.2 = 1.25. Leaving at 0.35 gives -0.05 / 0.2 = -0.25 in the same way.
  EXPECT_NEAR(s.exercise.ASvolume, 1.25f, 1e-3f);
  s.at(0.35f);
  s.at(0.25f);
  s.at(0.35f);  // back above middle: below 0
  EXPECT_EQ(s.exercise._phase, phase::coherent);
  EXPECT_NEAR(s.exercise.ASvolume, -0.25f, 1e-3f);
  // The source moves 2.5 % of the way toward the target each frame.
  const float before = s.exercise.AS->volume();
  // Now coherent from the start of the frame, so the target is 0.1 again.
  s.at(0.35f);
  EXPECT_NEAR(s.exercise.AS->volume(), before + (0.1f - before) * 0.025f, 1e-6f);
}

TEST(EnergySphere, AMissingPalmRayDropsToCoherentThenEmpty) {
  SphereScene s;
  s.at(0.7f);
  s.at(0.4f);
  s.at(0.25f);
  ASSERT_EQ(s.exercise._phase, phase::compress);
  // Turns the left palm away from the right one, so that its ray hits nothing.
  s.exercise.left->transform().setRotation(
      Quaternion::fromToRotation(Vector3::up(), Vector3::left()));
  s.at(0.25f);
  EXPECT_TRUE(std::isinf(s.exercise.d));
  // An infinite distance is past both middle and far, yet a frame makes one phase change, so empty
  // takes a second frame.
  EXPECT_EQ(s.exercise._phase, phase::coherent);
  const std::string& text = s.exercise.info->text();
  // The start and the end of the text are checked apart, leaving out the brightness figure between
  // them.
  EXPECT_EQ(text.rfind("PHASE: coherent\nSTEP: 0\nSHINE: ", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\nDIST:\u221e")) << text;
  auto* line = s.exercise.left->getComponent<engine::LineRenderer>();
  // A ray without a hit is drawn 1000 long and white.
  EXPECT_TRUE(near(line->getPosition(1) - line->getPosition(0), Vector3::left() * 1000, 1e-2f));
  EXPECT_TRUE(near(line->material()->color(), engine::Color::white()));
  s.at(0.25f);
  EXPECT_EQ(s.exercise._phase, phase::empty);
}

TEST(EnergySphere, APalmRayThatHitsIsDrawnYellowToTheOtherPalm) {
  SphereScene s;
  s.at(0.4f);
  auto* line = s.exercise.right->getComponent<engine::LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  // The line ends at the other palm's near face: 0.4 long, though the centres are 0.405 apart.
  EXPECT_NEAR((line->getPosition(1) - line->getPosition(0)).magnitude(), 0.4f, 1e-4f);
  EXPECT_TRUE(near(line->material()->color(), {1, 235.0f / 255, 4.0f / 255, 1}));
}

TEST(EnergySphere, TheSqueezePastStepsEndsInDragAndTheSphereFollowsThePalms) {
  SphereScene s;
  // One squeeze brings the count to 1, which does not yet exceed the limit; the second makes it 2
  // and leads to drag in place of finishcompress.
  s.exercise.steps = 1;
  for (float d : {0.7f, 0.4f, 0.25f, 0.05f, 0.35f, 0.25f}) s.at(d);
  s.at(0.05f);
  EXPECT_EQ(s.exercise.step, 2);
  EXPECT_EQ(s.exercise._phase, phase::drag);
  s.setDistance(0.4f, {0.3f, 1, 0.3f});
  s.world.step(kFrame);
  EXPECT_EQ(s.exercise._phase, phase::drag);  // only parting past far ends it
  const Vector3 followed = s.sphere()->transform().position();
  // The midpoint between the palms has jumped from x = 0 to 0.3, and the sphere covers a fifth of
  // the way in one frame: 0.06.
  EXPECT_NEAR(followed.x, 0.3f * 0.2f, 1e-3f);
  s.setDistance(0.6f, {0.3f, 1, 0.3f});
  s.world.step(kFrame);
  EXPECT_EQ(s.exercise._phase, phase::empty);
  s.world.step(kFrame);
  // Parted, the sphere stays where it is.
  EXPECT_TRUE(near(s.sphere()->transform().position(), followed));
}

TEST(EnergySphere, TheNextCycleReleasesTheSphere) {
  SphereScene s;
  for (float d : {0.7f, 0.4f, 0.25f, 0.05f, 0.6f}) s.at(d);
  ASSERT_EQ(s.exercise._phase, phase::empty);
  // Kept here because the next cycle clears CurrentSphere, while the object itself lives on.
  SceneObject* first = s.sphere();
  s.at(0.4f);
  EXPECT_EQ(s.exercise._phase, phase::coherent);
  EXPECT_EQ(s.sphere(), nullptr);
  EXPECT_EQ(first->layer(), engine::Layers::kIgnoreRaycast);
  EXPECT_EQ(s.exercise.sphere.get(), first->getComponent<engine::Collider>());
  EXPECT_EQ(s.exercise.step, 0);
  // That cycle measures against the released sphere and brightens nothing; the one after makes
  // a new sphere.
  s.at(0.25f);
  EXPECT_EQ(s.exercise._phase, phase::compress);
  // Ends that cycle and begins another. With no current sphere left to release, coming within far
  // makes one again.
  for (float d : {0.05f, 0.6f, 0.4f}) s.at(d);
  ASSERT_NE(s.sphere(), nullptr);
  EXPECT_NE(s.sphere(), first);
}

TEST(EnergySphere, ThePanelShowsTheDistanceAndTheThresholdBars) {
  SphereScene s;
  s.at(0.4f);
  EXPECT_NEAR(s.exercise.dist->value(), 0.4f, 1e-4f);
  // The two-part size is packed into a vector with z = 0 for the matcher. The lower threshold has
  // the wider bar: 140 for far at 0.5, 180 for middle at 0.3.
  EXPECT_TRUE(near(engine::Vector3(s.exercise._far->rectTransform()->sizeDelta().x,
                                   s.exercise._far->rectTransform()->sizeDelta().y, 0),
                   {140, 100, 0}, 1e-3f));
  EXPECT_NEAR(s.exercise._middle->rectTransform()->sizeDelta().x, 180, 1e-3f);
  EXPECT_EQ(s.exercise.info->text(), "PHASE: coherent\nSTEP: 0\nSHINE: 0%\nDIST:0.40");
}

}  // namespace
