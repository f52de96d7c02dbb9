/*
 * Declares one parameter of each type and checks what the accessors return, when they warn and
 * what a misuse leaves untouched. The accessors take the log and the owner's name on each call, so
 * the parameter set itself is not tied to an animator and a test can pass any owner. Warnings go
 * to the fixture's log, where the capture collects them; tests of correct use therefore end by
 * checking that no line was captured.
 */
#include "engine/animation/animator_parameters.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/logger.h"

namespace engine::test {
namespace {

using Type = AnimatorControllerParameterType;

class AnimatorParametersTest : public ::testing::Test {
 protected:
  AnimatorParametersTest() {
    // Keeps the expected warnings off standard error; the capture still receives them.
    log.removeStandardErrorSink();
    p.add("speed", Type::Float, 0.5f);
    p.add("count", Type::Int, 3.6f);
    p.add("show", Type::Bool, 1);
    p.add("jump", Type::Trigger);
  }

  // The log comes before the capture built on it, because members are constructed in declaration
  // order and destroyed in reverse.
  Logger log;
  LogCapture capture{log};
  AnimatorParameters p;
};

TEST_F(AnimatorParametersTest, EachTypeStartsAtItsDefaultAndKeepsWhatIsSet) {
  EXPECT_FLOAT_EQ(p.getFloat("speed", log, "a"), 0.5f);
  EXPECT_EQ(p.getInteger("count", log, "a"), 4);  // the default rounds
  EXPECT_TRUE(p.getBool("show", log, "a"));
  EXPECT_FALSE(p.getBool("jump", log, "a"));

  p.setFloat("speed", -2.25f, log, "a");
  p.setInteger("count", -7, log, "a");
  p.setBool("show", false, log, "a");
  EXPECT_FLOAT_EQ(p.getFloat("speed", log, "a"), -2.25f);
  EXPECT_EQ(p.getInteger("count", log, "a"), -7);
  EXPECT_FALSE(p.getBool("show", log, "a"));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AnimatorParametersTest, ATriggerStaysSetUntilResetOrConsumed) {
  p.setTrigger("jump", true, log, "a");
  EXPECT_TRUE(p.getBool("jump", log, "a"));  // reading does not reset it
  EXPECT_TRUE(p.getBool("jump", log, "a"));
  EXPECT_TRUE(p.consumeTrigger("jump", log, "a"));
  EXPECT_FALSE(p.consumeTrigger("jump", log, "a"));
  EXPECT_FALSE(p.getBool("jump", log, "a"));

  p.setTrigger("jump", true, log, "a");
  p.setTrigger("jump", false, log, "a");  // reset
  EXPECT_FALSE(p.consumeTrigger("jump", log, "a"));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AnimatorParametersTest, AnUnknownNameWarnsOncePerNameAndChangesNothing) {
  p.setFloat("Speed", 3, log, "Avatar");  // names are case-sensitive
  p.setFloat("Speed", 4, log, "Avatar");
  EXPECT_EQ(p.getFloat("Speed", log, "Avatar"), 0.0f);
  EXPECT_EQ(p.getInteger("missing", log, "Avatar"), 0);
  EXPECT_FALSE(p.getBool("missing", log, "Avatar"));
  p.setTrigger("missing", true, log, "Avatar");

  // Six uses of two bad names leave two lines: the warning is counted per name, not per call or
  // per accessor.
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(capture.lines()[0].text, "Animator of 'Avatar': parameter 'Speed' does not exist");
  EXPECT_EQ(capture.lines()[1].text, "Animator of 'Avatar': parameter 'missing' does not exist");
  EXPECT_EQ(p.count(), 4);
  EXPECT_EQ(p.indexOf("Speed"), -1);
  EXPECT_FLOAT_EQ(p.getFloat("speed", log, "Avatar"), 0.5f);
}

TEST_F(AnimatorParametersTest, UsingAParameterAsAnotherTypeWarnsAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> use;
    const char* warning;
  };
  const Case cases[] = {
      {"float as int", [&] { p.setInteger("speed", 9, log, "a"); },
       "Animator of 'a': parameter 'speed' is a float, not an int"},
      {"int as float", [&] { EXPECT_EQ(p.getFloat("count", log, "a"), 0.0f); },
       "Animator of 'a': parameter 'count' is an int, not a float"},
      {"bool as trigger", [&] { p.setTrigger("show", false, log, "a"); },
       "Animator of 'a': parameter 'show' is a bool, not a trigger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    // The second use shows that a repeat stays silent. Each case misuses a different parameter, so
    // a warning remembered from an earlier case cannot hide the one expected here; clearing the
    // capture drops just the lines.
    c.use();
    c.use();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, c.warning);
  }
  EXPECT_FLOAT_EQ(p.getFloat("speed", log, "a"), 0.5f);
  EXPECT_TRUE(p.getBool("show", log, "a"));
  // Bools and triggers share the bool accessors.
  capture.clear();
  // Setting a trigger as a bool leaves it set in the same way as setTrigger, so it can be
  // consumed.
  p.setBool("jump", true, log, "a");
  EXPECT_TRUE(p.consumeTrigger("jump", log, "a"));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AnimatorParametersTest, ADeclaredNameKeepsItsFirstDeclaration) {
  // The refusal is reported by the return value, and neither the type nor the value 0.5 is
  // replaced.
  EXPECT_FALSE(p.add("speed", Type::Bool, 1));
  EXPECT_EQ(p.all()[static_cast<std::size_t>(p.indexOf("speed"))].type, Type::Float);
  EXPECT_FLOAT_EQ(p.getFloat("speed", log, "a"), 0.5f);
}

TEST_F(AnimatorParametersTest, ACopyKeepsTheValuesAndWarnsAfresh) {
  p.setFloat("speed", 2, log, "a");
  p.setFloat("nope", 1, log, "a");
  AnimatorParameters copy(p);
  // The original has already warned about 'nope'. The copy takes over the value 2 but not that
  // memory, so the same name gives a second line.
  copy.setFloat("nope", 1, log, "b");
  EXPECT_FLOAT_EQ(copy.getFloat("speed", log, "b"), 2.0f);
  EXPECT_EQ(capture.lines().size(), 2u);
}

}  // namespace
}  // namespace engine::test
