/*
 * Checks that the on-screen log puts new lines above older ones, copies them to the engine's log,
 * and empties both its own text and the shown one when cleared.
 */
#include "voice/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/core/world.h"
#include "engine/render/text.h"
#include "tests/support/frame_stepper.h"

namespace voice::test {
namespace {

using test_support::kFrame;

TEST(OnScreenLog, PutsEachStampedLineOnTopAndCopiesItToTheEngineLog) {
  engine::World world;
  engine::LogCapture capture(world.logger());
  engine::SceneObject& o = world.createObject("Log");
  auto& text = o.addComponent<engine::Text>();
  auto& log = o.addComponent<Log>();
  world.step(kFrame);  // its first frame writes the greeting
  log.add("second");
  // Leaves the clock's digits open but fixes the order and the final line break.
  const std::regex shape(R"(\[\d\d:\d\d:\d\d\] second\n\[\d\d:\d\d:\d\d\] log init!\n)");
  EXPECT_TRUE(std::regex_match(text.text(), shape)) << text.text();
  EXPECT_TRUE(capture.contains(text.text()));
  log.clear();
  EXPECT_EQ(text.text(), "");
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace voice::test
