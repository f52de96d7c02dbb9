// The volume follows the object's local z: silent at -0.3, full from 0 on.
#include "exercises/demo/volume_by_distance.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "tests/support/log_capture.h"

namespace {

TEST(VolumeByDistance, VolumeRisesFromMinusThirtyCentimetresToZero) {
  test_support::QuietWorld world;
  engine::SceneObject& parent = world.createObject("Parent");
  parent.transform().setPosition({0, 0, 5});  // local z counts, not world z
  engine::SceneObject& chime = world.createObject("Chime", &parent.transform());
  auto& source = chime.addComponent<engine::AudioSource>();
  chime.addComponent<VolumeByDistance>();
  const struct {
    float z;
    float volume;
  } cases[] = {{-1, 0}, {-0.3f, 0}, {-0.15f, 0.5f}, {-0.075f, 0.75f}, {0, 1}, {0.4f, 1}};
  for (const auto& c : cases) {
    chime.transform().setLocalPosition({0.2f, 1, c.z});
    world.step(0.02f);
    EXPECT_NEAR(source.volume(), c.volume, 1e-5f) << "z " << c.z;
  }
}

}  // namespace
