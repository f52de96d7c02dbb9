#include "app/options.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(Options, ParsesSceneAndLimits) {
  std::string error;
  auto o = parseOptions({"empty", "--frames", "10", "--fps", "90", "--realtime"}, error);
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
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "option --frames needs a value"},
      {{"--data"}, "option --data needs a value"},
      {{"--frames", "ten"}, "--frames expects a positive whole number of frames, got 'ten'"},
      {{"--seconds", "-3"}, "--seconds expects a positive number of seconds, got '-3'"},
      {{"--fps", "0"}, "--fps expects a frame rate between 0 and 1000, got '0'"},
      {{"a", "b"}, "only one scene can be given (got 'a' and 'b')"},
      {{"--frames", "1", "--seconds", "1"}, "give either --frames or --seconds, not both"},
      {{"--window", "--snapshots", "d"}, "give either --window or --snapshots, not both"},
      {{"--every", "5"}, "--every and --at need --snapshots DIR"},
      {{"--snapshots", "d", "--at", "1,x"},
       "--at expects game times (0 s or later) separated by commas, got '1,x'"},
      {{"--snapshots", "d", "--every", "0"},
       "--every expects a positive number of seconds, got '0'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
}

// Values that would make a run never end, or its game time NaN, and empty paths that would
// quietly fall back to the defaults.
TEST(Options, RefusesNanInfiniteZeroNegativeAndEmptyValues) {
  const struct {
    std::string option;
    std::string expects;
  } numeric[] = {
      {"--frames", "a positive whole number of frames"},
      {"--seconds", "a positive number of seconds"},
      {"--fps", "a frame rate between 0 and 1000"},
      {"--every", "a positive number of seconds"},
  };
  const char* bad[] = {"nan", "NaN", "-nan", "inf",   "-inf", "infinity",
                       "0",   "-0",  "-1",   "1e400", ""};
  for (const auto& n : numeric) {
    for (const char* value : bad) {
      std::vector<std::string> args{n.option, value};
      // --every needs a snapshot folder to be looked at.
      if (n.option == "--every") args.insert(args.begin(), {"--snapshots", "d"});
      std::string error;
      EXPECT_FALSE(parseOptions(args, error)) << n.option << " " << value;
      EXPECT_EQ(error, n.option + " expects " + n.expects + ", got '" + value + "'");
    }
  }
  for (const char* times : {"nan", "1,inf", "-inf", "2,-1", "1e400", "1,,2", "3,"}) {
    std::string error;
    EXPECT_FALSE(parseOptions({"--snapshots", "d", "--at", times}, error)) << times;
    EXPECT_EQ(error,
              std::string("--at expects game times (0 s or later) separated by commas, got '") +
                  times + "'");
  }
  for (const char* option : {"--room", "--user", "--mic", "--trace", "--data", "--snapshots"}) {
    std::string error;
    EXPECT_FALSE(parseOptions({option, ""}, error)) << option;
    EXPECT_EQ(error, std::string(option) + " expects a path, got an empty one");
  }

  // The edges that do make sense stay accepted.
  std::string error;
  auto o = parseOptions({"--seconds", "0.001", "--fps", "1000", "--snapshots", "d", "--at", "0,2"},
                        error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(*o->seconds, 0.001);
  EXPECT_EQ(o->snapshotTimes, (std::vector<double>{0, 2}));
  EXPECT_TRUE(parseOptions({"--frames", "1"}, error)) << error;
}

}  // namespace
}  // namespace app
