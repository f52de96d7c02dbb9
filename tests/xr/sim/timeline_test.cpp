/*
 * Pins down how JSON text becomes a timeline of pose keys and input entries, and what that
 * timeline answers at a given time. Tests on valid data go through parsed() and then query
 * sample(), inputAt() or mouseTravel() on, between and outside the keys. Tests on bad data pair a
 * text with the message expected from parseTimeline() or loadTimeline(), so field paths and
 * wording are part of the contract. The standing user from standingUser() is the baseline wherever
 * a timeline names nothing.
 */
#include "xr/sim/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/support/test_platform.h"

namespace xr::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A parse failure is recorded with the parser's message, but the caller carries on with an empty
// Timeline. When later checks in the same test fail too, the first failure holds the cause.
// ASSERT_TRUE cannot be used here because it needs a function returning void.
Timeline parsed(const char* text) {
  std::string error;
  auto timeline = parseTimeline(text, error);
  EXPECT_TRUE(timeline.has_value()) << error;
  return timeline ? *timeline : Timeline();
}

// Three rules meet here: poses blend between neighbouring keys, flags keep the value of the latest
// key reached, and a part left out of a key is taken over from the key before it.
TEST(Timeline, InterpolatesPosesStepsStatesAndCarriesLeftOutParts) {
  const Timeline timeline = parsed(R"({ "keys": [
    { "t": 0, "head": {"position": [0, 1.7, 0]},
              "left": {"position": [-0.2, 1.0, 0.3], "pinch": false} },
    { "t": 1, "left": {"pinch": true} },
    { "t": 2, "head": {"position": [2, 1.7, 0], "rotation": [0, 90, 0]},
              "right": {"tracked": false} } ] })");
  ASSERT_EQ(timeline.keys().size(), 3u);
  EXPECT_DOUBLE_EQ(timeline.duration(), 2.0);

  // Key 1 names only the pinch: its head and hands are key 0's.
  const TrackingSample atKey1 = timeline.sample(1.0);
  EXPECT_EQ(atKey1.head.position, (Vector3{0, 1.7f, 0}));
  EXPECT_EQ(atKey1.left.pose.position, (Vector3{-0.2f, 1.0f, 0.3f}));

  // Key 1 counts as a full key for the head, at the x = 0 it inherited, so 1.5 is halfway from x =
  // 0 to x = 2 and from yaw 0 to 90. Skipping key 1 for the head would blend from key 0 instead
  // and give x = 1.5.
  const TrackingSample halfWay = timeline.sample(1.5);
  EXPECT_TRUE(approximatelyEqual(halfWay.head.position, {1, 1.7f, 0}));
  EXPECT_NEAR(Quaternion::angle(halfWay.head.rotation, Quaternion::euler(0, 45, 0)), 0.0f, 0.05f);

  // The rows sit on both sides of each change: at 0.99 the pinch is still off, at exactly 1.0 it
  // is on. Times before the first key and after the last take the nearest end. The right hand is
  // tracked until t = 2 although no key says so before then.
  const struct {
    double t;
    bool leftPinch;
    bool rightTracked;
  } steps[] = {{-1, false, true},  {0.99, false, true}, {1.0, true, true},
               {1.99, true, true}, {2.0, true, false},  {9, true, false}};
  for (const auto& s : steps) {
    const TrackingSample sample = timeline.sample(s.t);
    EXPECT_EQ(sample.left.pinch, s.leftPinch) << "t=" << s.t;
    EXPECT_EQ(sample.right.tracked, s.rightTracked) << "t=" << s.t;
  }
  EXPECT_EQ(timeline.sample(9).head.position, (Vector3{2, 1.7f, 0}));  // holds the last key
  // The first key's left-out parts are the standing user's.
  EXPECT_EQ(timeline.sample(0).right.pose.position, standingUser().right.pose.position);
}

TEST(Timeline, GripStepsAtKeysAndCarriesOver) {
  const Timeline timeline = parsed(R"({ "keys": [
    { "t": 0, "left": {"grip": false}, "right": {"grip": true} },
    { "t": 1, "left": {"grip": true} },
    { "t": 2, "right": {"grip": false} } ] })");
  // A key takes effect at its own time and not earlier, so 0.99 still reads key 0.
  EXPECT_FALSE(timeline.sample(0.99).left.grip);
  EXPECT_TRUE(timeline.sample(1.0).left.grip);
  EXPECT_TRUE(timeline.sample(1.5).right.grip);  // key 1 leaves the right hand as it was
  EXPECT_FALSE(timeline.sample(2.0).right.grip);
  EXPECT_TRUE(timeline.sample(9).left.grip);
  EXPECT_FALSE(Timeline().sample(0).left.grip || standingUser().right.grip);
}

TEST(Timeline, HandsHoldTheirControllerButtonsAndStickFromKeyToKey) {
  const Timeline timeline = parsed(R"({ "keys": [
    { "t": 0, "right": {"primary": true} },
    { "t": 1, "left": {"stick": [0.5, -1], "secondary": true}, "right": {"primary": false} },
    { "t": 2, "left": {"stick": [0, 0]} } ] })");
  const TrackingSample start = timeline.sample(0.5);
  EXPECT_TRUE(start.right.primary);
  EXPECT_FALSE(start.left.secondary);
  // No key names the left hand until t = 1, so at 0.5 it has the resting defaults.
  EXPECT_EQ(start.left.stick, (engine::Vector2{}));
  const TrackingSample middle = timeline.sample(1.5);  // stepped, not blended
  EXPECT_FALSE(middle.right.primary);
  EXPECT_TRUE(middle.left.secondary);
  // Halfway to key 2's centred stick, a blend would read (0.25, -0.5); the full deflection shows
  // that the stick steps like a button.
  EXPECT_EQ(middle.left.stick, (engine::Vector2{0.5f, -1}));
  // Letting go of the stick takes an explicit [0, 0]. Leaving it out at key 2 would have carried
  // (0.5, -1) onwards.
  EXPECT_EQ(timeline.sample(3).left.stick, (engine::Vector2{}));
  EXPECT_TRUE(timeline.sample(3).left.secondary);  // left out at key 2: key 1's
  // The standing user presses nothing.
  EXPECT_FALSE(standingUser().left.primary);
  EXPECT_FALSE(standingUser().right.secondary);
}

TEST(Timeline, ControllerFieldsAreCheckedLikeTheOthers) {
  // A wrong element count is reported on the whole array, but an out-of-range value on its own
  // element: in [0, 1.5] the 0 passes and the message names stick[1]. Buttons accept JSON booleans
  // only, so 0 is refused rather than read as false.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"keys": [{"t": 0, "left": {"stick": [1, 0, 0]}}]})",
       "keys[0].left.stick: expected an array of 2 numbers"},
      {R"({"keys": [{"t": 0, "left": {"stick": [0, 1.5]}}]})",
       "keys[0].left.stick[1]: must be a number from -1 to 1"},
      {R"({"keys": [{"t": 0, "right": {"primary": "yes"}}]})",
       "keys[0].right.primary: expected true or false"},
      {R"({"keys": [{"t": 0, "right": {"secondary": 0}}]})",
       "keys[0].right.secondary: expected true or false"},
      {R"({"keys": [{"t": 0, "head": {"stick": [0, 0]}}]})",
       "keys[0].head: unknown field \"stick\""},
  };
  for (const auto& c : cases) {
    // A fresh string for each row keeps a message left by an earlier row from satisfying this one.
    std::string error;
    EXPECT_FALSE(parseTimeline(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Timeline, EmptyTimelineIsTheStandingUser) {
  const TrackingSample s = Timeline().sample(3.0);
  EXPECT_EQ(s.head.position, (Vector3{0, 1.7f, 0}));
  EXPECT_EQ(s.head.forward(), Vector3::forward());
  EXPECT_TRUE(s.left.tracked);
  EXPECT_FALSE(s.left.pinch || s.right.pinch);
  // Negative x is the user's left and positive x the right, so swapped default hands would fail
  // here.
  EXPECT_LT(s.left.pose.position.x, 0.0f);
  EXPECT_GT(s.right.pose.position.x, 0.0f);
}

TEST(Timeline, MalformedTimelinesNameThePlace) {
  // The first row puts its fault in the fourth key, so the index must be the failing key's own.
  // Times must rise strictly: a repeated t is refused just like a falling one, and the message
  // quotes the previous value. An object with neither keys nor input is reported as missing its
  // keys, although input alone is accepted.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"keys": [{"t": 0}, {"t": 1}, {"t": 2}, {"t": 3, "left": {"position": [1, 2]}}]})",
       "keys[3].left.position: expected an array of 3 numbers"},
      {R"({"keys": [{"t": 0, "head": {"rotation": [0, "a", 0]}}]})",
       "keys[0].head.rotation: expected an array of 3 numbers"},
      {R"({"keys": [{"t": 0, "right": {"position": {"x": 1}}}]})",
       "keys[0].right.position: expected an array of 3 numbers"},
      {R"({"keys": [{"t": 1}, {"t": 1}]})",
       "keys[1].t: must be greater than the previous key's t (1)"},
      {R"({"keys": [{"t": 0}, {"t": 0.5}, {"t": 0.25}]})",
       "keys[2].t: must be greater than the previous key's t (0.5)"},
      {R"({"keys": [{"head": {}}]})", "keys[0].t: missing"},
      {R"({"keys": [{"t": "0"}]})", "keys[0].t: expected a number"},
      {R"({"keys": [{"t": -1}]})", "keys[0].t: must not be negative"},
      {R"({"keys": [{"t": 0, "right": {"pinch": 1}}]})",
       "keys[0].right.pinch: expected true or false"},
      {R"({"keys": [{"t": 0, "left": {"tracked": "yes"}}]})",
       "keys[0].left.tracked: expected true or false"},
      {R"({"keys": [{"t": 0, "left": {"grip": 0.5}}]})",
       "keys[0].left.grip: expected true or false"},
      {R"({"keys": [{"t": 0, "head": {"grip": true}}]})", "keys[0].head: unknown field \"grip\""},
      {R"({"keys": [{"t": 0, "left": [0, 1, 0]}]})", "keys[0].left: expected an object"},
      {R"({"keys": [{"t": 0, "head": {"pinch": true}}]})", "keys[0].head: unknown field \"pinch\""},
      {R"({"keys": [{"t": 0, "lefty": {}}]})", "keys[0]: unknown field \"lefty\""},
      {R"({"keys": [5]})", "keys[0]: expected an object"},
      {R"({"keys": []})", "keys: expected at least one key"},
      {R"({"keys": {}})", "keys: expected an array of keys"},
      {R"({})", "keys: missing"},
      {R"({"kees": []})", "top level: unknown field \"kees\""},
      {R"([1, 2])", "top level: expected an object with \"keys\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseTimeline(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Input entries follow the carry-over rule of the pose keys: a field left out keeps its last
// value, while an empty array clears it.
TEST(Timeline, InputHoldsKeysButtonsAndMouseSpeedUntilNamedAgain) {
  const Timeline timeline = parsed(R"({ "input": [
    { "t": 1, "keys": ["w", "Space"], "mouse": {"move": [100, -20]} },
    { "t": 2, "mouse": {"buttons": ["right", "left"]} },
    { "t": 3, "keys": [], "mouse": {"move": [0, 0], "buttons": []} } ] })");
  ASSERT_EQ(timeline.input().size(), 3u);
  EXPECT_TRUE(timeline.keys().empty());
  // The duration comes from the last input entry here, since there are no pose keys to supply one.
  EXPECT_DOUBLE_EQ(timeline.duration(), 3.0);
  // Without pose keys the user stands.
  EXPECT_EQ(timeline.sample(2).head.position, standingUser().head.position);

  // Before the first entry the result is null, not an empty entry, so callers must check it before
  // use.
  EXPECT_EQ(timeline.inputAt(0.99), nullptr);
  // The entry at t = 2 names only buttons. Its keys and mouse speed are those of the entry at t =
  // 1.
  const InputKey* second = timeline.inputAt(2.5);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->keys, (std::vector<engine::Key>{engine::Key::W, engine::Key::Space}));
  // One bit per button, so the order of the names in the file does not matter.
  EXPECT_EQ(second->mouseButtons, 0b011);
  EXPECT_EQ(second->mouseMove, (engine::Vector2{100, -20}));
  EXPECT_TRUE(timeline.inputAt(3)->keys.empty());
  EXPECT_EQ(timeline.inputAt(3)->mouseButtons, 0);

  // The mouse travels at each entry's speed: nothing before the first, 100 px/s for 2 s, then
  // still.
  const struct {
    double t;
    engine::Vector2 travel;
  } travels[] = {{0.5, {0, 0}}, {1.5, {50, -10}}, {3, {200, -40}}, {10, {200, -40}}};
  // Travel is the sum of each speed times the time it was held. At 1.5 the first entry has run for
  // 0.5 s: 0.5 * (100, -20) = (50, -10). The entry at 2 keeps that speed, which gives (200, -40)
  // by t = 3, where the zero speed stops it.
  for (const auto& c : travels) {
    const engine::Vector2 travel = timeline.mouseTravel(c.t);
    EXPECT_NEAR(travel.x, c.travel.x, 1e-3f) << c.t;
    EXPECT_NEAR(travel.y, c.travel.y, 1e-3f) << c.t;
  }
}

TEST(Timeline, MalformedInputNamesThePlace) {
  // Input faults use the same path style, but an unknown key or button is blamed on its list and
  // identified by its quoted name instead of an index. Pose parts such as the head are unknown
  // fields in an input entry.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"input": [{"t": 0, "keys": ["w", "warp"]}]})", "input[0].keys: unknown key \"warp\""},
      {R"({"input": [{"t": 0, "keys": "w"}]})", "input[0].keys: expected an array of key names"},
      {R"({"input": [{"t": 0, "mouse": {"move": [1]}}]})",
       "input[0].mouse.move: expected an array of 2 numbers"},
      {R"({"input": [{"t": 0, "mouse": {"buttons": ["back"]}}]})",
       "input[0].mouse.buttons: unknown button \"back\" (left, right or middle)"},
      {R"({"input": [{"t": 0, "mouse": {"wheel": 1}}]})",
       "input[0].mouse: unknown field \"wheel\""},
      {R"({"input": [{"t": 0, "head": {}}]})", "input[0]: unknown field \"head\""},
      {R"({"input": [{"t": 1}, {"t": 0.5}]})",
       "input[1].t: must be greater than the previous entry's t (1)"},
      {R"({"input": [{"keys": []}]})", "input[0].t: missing"},
      {R"({"input": []})", "input: expected at least one entry"},
      {R"({"input": {}})", "input: expected an array of input entries"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseTimeline(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(Timeline, SyntaxErrorsGiveLineAndColumn) {
  std::string error;
  EXPECT_FALSE(parseTimeline("{\n  \"keys\": [\n    {\"t\": 0,}\n  ]\n}", error));
  // Searching with rfind from position 0 can only match at the start, so this is a prefix test.
  // The column and the text after it are left open.
  EXPECT_EQ(error.rfind("not valid JSON: line 3, column", 0), 0u) << error;
}

TEST(Timeline, FilesLoadWithThePathInErrors) {
  const std::string root = test_support::testPlatform().dataPath;
  std::string error;
  const auto standing = loadTimeline(root + "/users/standing.json", error);
  // This has to be an ASSERT: the next lines dereference the optional, which is undefined when it
  // is empty.
  ASSERT_TRUE(standing.has_value()) << error;
  const TrackingSample s = standing->sample(0);
  const TrackingSample expected = standingUser();
  // Ties the data file to the built-in standing user with exact comparison, so a pose changed in
  // one place must be changed in the other.
  EXPECT_EQ(s.head.position, expected.head.position);
  EXPECT_EQ(s.left.pose.position, expected.left.pose.position);
  EXPECT_EQ(s.right.pose.position, expected.right.pose.position);
  EXPECT_FALSE(s.left.pinch || s.right.pinch);

  EXPECT_FALSE(loadTimeline("/nonexistent/user.json", error));
  EXPECT_EQ(error, "/nonexistent/user.json: cannot be read");
}

// What a hostile or careless user file can hold: each is refused with the file and the place.
TEST(Timeline, RefusesHostileFilesNamingTheFileAndThePlace) {
  namespace fs = std::filesystem;
  const std::string file = (fs::path(testing::TempDir()) / "timeline_test_hostile.json").string();
  const std::string f = file + ": ";
  // The texts are std::string because the last one starts with a NUL byte: as a C string it would
  // end there and be tested as an empty file. The columns count from 1 and point at the number's
  // first character, as in the first row, where 14 characters come before 1e400. Control
  // characters in a field name must come back escaped, so that printing the message cannot drive
  // the terminal.
  const struct {
    std::string text;
    std::string error;
    bool prefixOnly = false;  // the rest is the JSON library's own wording
  } cases[] = {
      {R"({"keys":[{"t":1e400}]})",
       f + "keys[0].t: 1e400 is out of range for a number (line 1, column 15)"},
      {R"({"keys":[1e400]})",
       f + "keys[0]: 1e400 is out of range for a number (line 1, column 10)"},
      {"{\"keys\": [{\"t\": 0},\n  {\"t\": 1, \"left\": {\"position\": [0, -1e400, 0]}}]}",
       f + "keys[1].left.position[1]: -1e400 is out of range for a number (line 2, column 37)"},
      // Numbers a double holds but the float of a position or rotation does not.
      {R"({"keys": [{"t": 0, "head": {"position": [1e39, 0, 0]}}]})",
       f + "keys[0].head.position[0]: must be a finite number"},
      {R"({"keys": [{"t": 0, "right": {"rotation": [0, 0, -3.5e38]}}]})",
       f + "keys[0].right.rotation[2]: must be a finite number"},
      // A field given twice would let the last one win.
      {R"({"keys": [{"t": 0, "t": 5}]})", f + "keys[0]: duplicate field \"t\""},
      {R"({"keys": [], "keys": [{"t": 0}]})", f + "top level: duplicate field \"keys\""},
      {R"({"keys": [{"t": 0, "left": {"pinch": true, "pinch": false}}]})",
       f + "keys[0].left: duplicate field \"pinch\""},
      {R"({"keys": [{"t": 0, "\u0000\u001b[2J": 1}]})",
       f + R"(keys[0]: unknown field "\u0000\u001b[2J")"},
      {"", f + "is empty"},
      {std::string("\x00\x01\xfe", 3), f + "not valid JSON: line 1, column 1", true},
  };
  for (const auto& c : cases) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. Opening it truncates the previous row's text, and binary mode
    // keeps the bytes unchanged.
    std::ofstream(file, std::ios::binary) << c.text;
    std::string error;
    EXPECT_FALSE(loadTimeline(file, error)) << c.text;
    if (c.prefixOnly) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    } else {
      EXPECT_EQ(error, c.error) << c.text;
    }
  }
  // The loop uses only EXPECT checks, so a failing row does not return early and leave the file
  // behind.
  fs::remove(file);

  std::string error;
  EXPECT_FALSE(loadTimeline(testing::TempDir(), error));
  EXPECT_EQ(error, testing::TempDir() + ": is a folder, not a file");
  // Reading this device yields no bytes, so without a check of the file type it would be reported
  // as an empty file.
  EXPECT_FALSE(loadTimeline("/dev/null", error));
  EXPECT_EQ(error, "/dev/null: is a device, not a file");
}

// A game time gone bad (a NaN frame rate) stays within the keys instead of reading past them.
TEST(Timeline, SamplesAtNanAndInfinityHoldAnEndKey) {
  const Timeline timeline = parsed(R"({ "keys": [
    { "t": 0, "head": {"position": [0, 1.7, 0]} },
    { "t": 1, "head": {"position": [1, 1.7, 0]} },
    { "t": 2, "head": {"position": [2, 1.7, 0]}, "left": {"pinch": true} } ] })");
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(timeline.sample(inf).head.position, (Vector3{2, 1.7f, 0}));
  EXPECT_TRUE(timeline.sample(inf).left.pinch);
  EXPECT_EQ(timeline.sample(-inf).head.position, (Vector3{0, 1.7f, 0}));
  // Every ordered comparison with NaN is false, so a search by time gets no usable answer from it.
  // The expected result is the first key, which the missing pinch confirms, as only the last key
  // has one.
  const TrackingSample nan = timeline.sample(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.head.position, (Vector3{0, 1.7f, 0}));
  EXPECT_FALSE(nan.left.pinch);
}

// Positions a float holds, but so far apart that their difference does not fit one.
TEST(Timeline, KeysAtTheEndsOfTheFloatRangeInterpolateToFinitePoses) {
  // The largest float is about 3.4e38, so each position fits, but the step from 3e38 to -3e38 is
  // -6e38 and overflows to infinity. A blend that forms this difference in float would return
  // infinite or NaN poses. The z axis runs from 0 to 1 to show that ordinary values still blend
  // accurately beside the huge ones.
  const Timeline timeline = parsed(R"({ "keys": [
    { "t": 0, "head": {"position": [3e38, -3e38, 0]} },
    { "t": 1, "head": {"position": [-3e38, 3e38, 1]} } ] })");
  for (const double t : {0.0, 0.25, 0.5, 1.0}) {
    const Vector3 p = timeline.sample(t).head.position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "t=" << t;
  }
  EXPECT_EQ(timeline.sample(0).head.position, (Vector3{3e38f, -3e38f, 0}));
  // Neighbouring floats near 3e38 lie about 2e31 apart, so a tolerance of 1e32 allows only a few
  // rounding steps.
  EXPECT_NEAR(timeline.sample(0.5).head.position.x, 0.0f, 1e32f);
  // A quarter of the way from -3e38 to 3e38 is -3e38 + 0.25 * 6e38 = -1.5e38.
  EXPECT_NEAR(timeline.sample(0.25).head.position.y, -1.5e38f, 1e32f);
  EXPECT_FLOAT_EQ(timeline.sample(0.25).head.position.z, 0.25f);
}

}  // namespace
}  // namespace xr::test
