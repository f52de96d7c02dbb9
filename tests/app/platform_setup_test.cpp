/*
 * Checks how parsed options become an engine platform: which audio and drawing back ends a run
 * gets, where its data folder is, and what is reported when that folder cannot be used. The folder
 * tests use the test program's own location as a place known to exist.
 */
#include "app/platform_setup.h"

#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

TEST(PlatformSetup, BackEndsFollowWhatTheRunShowsAndPlays) {
  struct Case {
    std::vector<std::string> args;
    engine::AudioBackend audio;
    engine::DrawingBackend drawing;
  };
  using engine::AudioBackend;
  using engine::DrawingBackend;
  // Sound follows --realtime or --window, drawing follows --window or --snapshots. Snapshots alone
  // therefore draw with Gl but keep the Null audio.
  const Case cases[] = {
      {{}, AudioBackend::Null, DrawingBackend::Null},
      {{"--realtime"}, AudioBackend::Sdl, DrawingBackend::Null},
      {{"--window"}, AudioBackend::Sdl, DrawingBackend::Gl},
      {{"--snapshots", "out"}, AudioBackend::Null, DrawingBackend::Gl},
      {{"--realtime", "--snapshots", "out"}, AudioBackend::Sdl, DrawingBackend::Gl},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = parseOptions(c.args, error);
    ASSERT_TRUE(options) << error;
    const engine::Platform p = platformFor(*options, "/opt/mindful/bin");
    EXPECT_EQ(p.audio, c.audio) << ::testing::PrintToString(c.args);
    EXPECT_EQ(p.drawing, c.drawing) << ::testing::PrintToString(c.args);
  }
}

TEST(PlatformSetup, TheDataRootSitsBesideTheProgramUnlessGiven) {
  Options o;
  // The last part, bin, is replaced by share/mindful.
  EXPECT_EQ(platformFor(o, "/opt/mindful/bin").dataPath, "/opt/mindful/share/mindful");
  o.data = "/srv/data";
  EXPECT_EQ(platformFor(o, "/opt/mindful/bin").dataPath, "/srv/data");
}

TEST(PlatformSetup, TheProgramsFolderIsWhereItsFileIs) {
  // Relies on the test program being named app_tests; the not-a-folder case below uses the same
  // file.
  EXPECT_TRUE(std::filesystem::is_regular_file(programDirectory(nullptr) / "app_tests"));
  EXPECT_TRUE(programDirectory("ignored").is_absolute());
}

TEST(PlatformSetup, AMissingDataRootIsReportedWithWhereItWasLooked) {
  const std::filesystem::path here = programDirectory(nullptr);
  std::string error;
  Options o;
  engine::Platform p;
  p.dataPath = here.string();
  EXPECT_TRUE(checkDataRoot(p, o, error)) << error;

  p.dataPath = "/nonexistent/share/mindful";
  EXPECT_FALSE(checkDataRoot(p, o, error));
  EXPECT_EQ(error,
            "no data folder at '/nonexistent/share/mindful' (looked for share/mindful beside the "
            "program's "
            "folder); give one with --data DIR");

  // Both are set: p holds the path that is tested, while o.data selects the wording for a folder
  // the user named.
  o.data = p.dataPath = "/nonexistent";
  EXPECT_FALSE(checkDataRoot(p, o, error));
  EXPECT_EQ(error, "the data folder '/nonexistent' given with --data does not exist");

  // A path that exists but is a file gets a message of its own.
  o.data = p.dataPath = (here / "app_tests").string();
  EXPECT_FALSE(checkDataRoot(p, o, error));
  EXPECT_EQ(error, "the data folder '" + p.dataPath + "' given with --data is not a folder");
}

}  // namespace
}  // namespace app
