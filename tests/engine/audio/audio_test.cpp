// The sound service without a sound device: the null output stands in, one log line says so, and
// nothing the libraries underneath print reaches the console.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_folder.h"

namespace engine::test {
namespace {

TEST(AudioWithoutADevice, TheNullOutputStandsInAndOneLineSaysSoQuietly) {
  // ALSA on a machine without a sound card: its library reports every device it tries.
  test_support::ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  test_support::TempFolder folder;
  Platform platform;
  platform.audio = AudioBackend::Sdl;
  test_support::QuietWorld world(platform);
  LogCapture log(world.logger());
  test_support::StderrCapture err((folder / "stderr.txt").string());
  Audio& audio = world.service<Audio>();
  const std::string printed = err.text();
  if (audio.fallbackReason().empty())
    GTEST_SKIP() << "a sound device opened: " << audio.outputName();
  EXPECT_EQ(audio.outputName(), "null");
  EXPECT_EQ(printed, "");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("falling back to the null output"), std::string::npos)
      << log.lines()[0].text;
  EXPECT_NE(log.lines()[0].text.find(audio.fallbackReason()), std::string::npos);
}

TEST(AudioWithoutADevice, ANullPlatformHasNoFallbackToTellOf) {
  World world;
  EXPECT_EQ(world.service<Audio>().outputName(), "null");
  EXPECT_EQ(world.service<Audio>().fallbackReason(), "");
}

}  // namespace
}  // namespace engine::test
