// What the flight shows: the plain under the sky, and the outer zone's edge marked on the ground
// ahead.
#include <gtest/gtest.h>

#include "tests/scenes/gl_checks.h"
#include "tests/scenes/scene_gl_run.h"

namespace scenes_test {
namespace {

TEST(FlightSceneGl, TheZonesEdgeLiesAheadOnThePlain) {
  GlSceneRun run("flight");
  const engine::Image image = run.eyeAt(36);  // five seconds into the flight
  EXPECT_TRUE(bluish(topDown(image, 64, 5))) << describe(topDown(image, 64, 5));
  EXPECT_TRUE(grass(topDown(image, 64, 110))) << describe(topDown(image, 64, 110));
  // The edge: a band brighter and bluer than the grass across the middle of the view.
  int edge = 0;
  for (int y = 55; y < 80; ++y) {
    const engine::Color32 c = topDown(image, 64, y);
    edge += c.b > c.g && brightness(c) > 120 ? 1 : 0;
  }
  EXPECT_GT(edge, 0);
}

}  // namespace
}  // namespace scenes_test
