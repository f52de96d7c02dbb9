/*
 * Parses JSON timelines of head and hand poses and samples them at chosen times. Between two keys,
 * positions and rotations are blended, while pinch and tracked keep the earlier key's value until
 * the next key is reached. Whatever a key leaves out comes from the key before it, and for the
 * first key from the standing user. Bad input yields no timeline but a message that names the
 * place, with the file's path in front when it came from a file.
 */
#include "xr/sim/timeline.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_platform.h"

namespace xr::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Returns an empty timeline on failure, so the caller goes on with a recorded failure instead of
// dereferencing an empty optional. An ASSERT would not compile here, because it needs a function
// returning void.
Timeline parsed(const char* text) {
  std::string error;
  auto timeline = parseTimeline(text, error);
  EXPECT_TRUE(timeline.has_value()) << error;
  return timeline ? *timeline : Timeline();
}

TEST(Timeline, InterpolatesPosesStepsStatesAndCarriesLeftOutParts) {
  const Timeline timeline = parsed(R"({ "keys": [
    { "t": 0, "head": {"position": [0, 1.7, 0]},
              "left": {"position": [-0.2, 1.0, 0.3], "pinch": false} },
    { "t": 1, "left": {"pinch": true} },
    { "t": 2, "head": {"position": [2, 1.7, 0], "rotation": [0, 90, 0]},
              "right": {"tracked": false} } ] })");
  ASSERT_EQ(timeline.keys().size(), 3u);
  // The duration is the time of the last key.
  EXPECT_DOUBLE_EQ(timeline.duration(), 2.0);

  // Key 1 names only the pinch: its head and hands are key 0's.
  const TrackingSample atKey1 = timeline.sample(1.0);
  EXPECT_EQ(atKey1.head.position, (Vector3{0, 1.7f, 0}));
  EXPECT_EQ(atKey1.left.pose.position, (Vector3{-0.2f, 1.0f, 0.3f}));

  const TrackingSample halfWay = timeline.sample(1.5);
  // Key 1 carries the head at x = 0 and key 2 has x = 2, so halfway between them x is 1. If key 1
  // were skipped for lack of a head, blending from key 0 would give 1.5.
  EXPECT_TRUE(approximatelyEqual(halfWay.head.position, {1, 1.7f, 0}));
  // The yaw goes from 0 to 90 over the same second, so it is 45 here.
  EXPECT_NEAR(Quaternion::angle(halfWay.head.rotation, Quaternion::euler(0, 45, 0)), 0.0f, 0.05f);

  const struct {
    double t;
    bool leftPinch;
    bool rightTracked;
  } steps[] = {{-1, false, true},  {0.99, false, true}, {1.0, true, true},
               {1.99, true, true}, {2.0, true, false},  {9, true, false}};
  // The times straddle each change: the pinch begins at 1.0 and not at 0.99, and tracking ends at
  // 2.0 and not at 1.99. The times -1 and 9 lie outside the keys and take the first and last key's
  // states.
  for (const auto& s : steps) {
    const TrackingSample sample = timeline.sample(s.t);
    EXPECT_EQ(sample.left.pinch, s.leftPinch) << "t=" << s.t;
    EXPECT_EQ(sample.right.tracked, s.rightTracked) << "t=" << s.t;
  }
  EXPECT_EQ(timeline.sample(9).head.position, (Vector3{2, 1.7f, 0}));  // holds the last key
  // The first key's left-out parts are the standing user's.
  EXPECT_EQ(timeline.sample(0).right.pose.position, standingUser().right.pose.position);
}

TEST(Timeline, EmptyTimelineIsTheStandingUser) {
  // A timeline without keys can still be sampled, at any time, without a special case for the
  // caller.
  const TrackingSample s = Timeline().sample(3.0);
  EXPECT_EQ(s.head.position, (Vector3{0, 1.7f, 0}));
  EXPECT_EQ(s.head.forward(), Vector3::forward());
  EXPECT_TRUE(s.left.tracked);
  EXPECT_FALSE(s.left.pinch || s.right.pinch);
  // Left is negative x and right is positive x.
  EXPECT_LT(s.left.pose.position.x, 0.0f);
  EXPECT_GT(s.right.pose.position.x, 0.0f);
}

TEST(Timeline, MalformedTimelinesNameThePlace) {
  // Key times must strictly increase; two keys at the same time would leave no interval to blend
  // over. A bad element is reported for the whole vector, not by its own index. The first case
  // puts its mistake in the fourth key, to show that the index in the message follows the key.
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

TEST(Timeline, SyntaxErrorsGiveLineAndColumn) {
  std::string error;
  EXPECT_FALSE(parseTimeline("{\n  \"keys\": [\n    {\"t\": 0,}\n  ]\n}", error));
  // rfind with position 0 can match just at the start, so this is a starts-with test. The column
  // is left open because a parser may point at the comma or at the brace after it.
  EXPECT_EQ(error.rfind("not valid JSON: line 3, column", 0), 0u) << error;
}

TEST(Timeline, FilesLoadWithThePathInErrors) {
  const std::string root = test_support::testPlatform().dataPath;
  std::string error;
  // This data file and standingUser() describe the same pose; a change to one needs the same
  // change to the other.
  const auto standing = loadTimeline(root + "/users/standing.json", error);
  ASSERT_TRUE(standing.has_value()) << error;
  const TrackingSample s = standing->sample(0);
  const TrackingSample expected = standingUser();
  EXPECT_EQ(s.head.position, expected.head.position);
  EXPECT_EQ(s.left.pose.position, expected.left.pose.position);
  EXPECT_EQ(s.right.pose.position, expected.right.pose.position);
  EXPECT_FALSE(s.left.pinch || s.right.pinch);

  // The earlier load left `error` alone or filled it; either way a failure must set the whole
  // message, path first.
  EXPECT_FALSE(loadTimeline("/nonexistent/user.json", error));
  EXPECT_EQ(error, "/nonexistent/user.json: cannot be read");
}

}  // namespace
}  // namespace xr::test
