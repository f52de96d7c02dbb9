/*
 * Feeds argument lists to parseOptions() and checks both outcomes: filled fields for valid input,
 * and an empty result with an exact message for bad input.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(Options, ParsesSceneAndLimits) {
  std::string error;
  auto o = parseOptions({"empty", "--frames", "10", "--fps", "90", "--realtime"}, error);
  // Stops the test here on failure, so the empty result is not dereferenced below, and prints the
  // parser's message.
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->scene, "empty");
  EXPECT_EQ(o->frames, 10);
  EXPECT_DOUBLE_EQ(o->fps, 90);
  EXPECT_TRUE(o->realtime);
}

TEST(Options, ParsesSnapshotTimes) {
  std::string error;
  auto o = parseOptions({"--snapshots", "out", "--at", "1,5.5,289", "--every", "30"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->snapshots, "out");
  // The list is split at commas and keeps fractions: "1,5.5,289" gives three times.
  EXPECT_EQ(o->snapshotTimes, (std::vector<double>{1, 5.5, 289}));
  EXPECT_DOUBLE_EQ(o->snapshotEvery, 30);
}

TEST(Options, ParsesThePlatformFilesAndTheDataFolder) {
  std::string error;
  auto o = parseOptions({"--room", "r.json", "--user", "u.json", "--mic", "m.wav", "--trace",
                         "t.csv", "--data", "/opt/mindful"},
                        error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->room, "r.json");
  EXPECT_EQ(o->user, "u.json");
  EXPECT_EQ(o->mic, "m.wav");
  EXPECT_EQ(o->trace, "t.csv");
  EXPECT_EQ(o->data, "/opt/mindful");
}

TEST(Options, RejectsBadInputWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each list is built to reach one particular check: "--every 0" comes with --snapshots, because
  // without it the complaint about the missing --snapshots, as for "--every 5", could come first.
  // Messages are compared whole, so a change of wording in the parser has to be repeated here.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "option --frames needs a value"},
      {{"--data"}, "option --data needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number of frames, got 'ten'"},
      {{"--seconds", "-3"}, "--seconds expects a number of seconds, got '-3'"},
      {{"--fps", "0"}, "--fps expects a frame rate between 0 and 1000, got '0'"},
      {{"a", "b"}, "only one scene can be given (got 'a' and 'b')"},
      {{"--frames", "1", "--seconds", "1"}, "give either --frames or --seconds, not both"},
      {{"--window", "--snapshots", "d"}, "give either --window or --snapshots, not both"},
      {{"--every", "5"}, "--every and --at need --snapshots DIR"},
      {{"--snapshots", "d", "--at", "1,x"},
       "--at expects game times separated by commas, got '1,x'"},
      {{"--snapshots", "d", "--every", "0"},
       "--every expects a positive number of seconds, got '0'"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by the previous one cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace app
