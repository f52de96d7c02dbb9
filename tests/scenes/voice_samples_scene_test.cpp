// The speech samples on real synthesized speech: the default run hears "rotate up" and "stop"
// from the data folder's file and turns the cube about its own x axis in between; another file
// given as the microphone (as --mic does) is the dropdown's one device and its commands are
// heard and followed.
#include "scenes/voice_samples_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "scenes/build_list.h"
#include "scenes/run_report.h"
#include "scenes/voice_samples_reporter.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"
#include "voice/samples/controller.h"

namespace scenes {
namespace {

using Around = voice::Controller::Around;
using engine::Quaternion;
using engine::Vector3;
using Line = ArcReporter::Line;
using Strings = std::vector<std::string>;

class VoiceSamplesTest : public ::testing::Test {
 protected:
  void load() {
    registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("voice-samples"));
  }
  // Runs to the scene's end; the reporter, controller and its turn from the start.
  void run() {
    auto& report = world.service<RunReport>();
    start = world.find("Voice Cube")->transform().localRotation();
    test_support::stepUntil(
        world, [&] { return report.runEnded(); }, static_cast<int>(report.naturalSeconds * 72));
    ended = report.runEnded();
    std::vector<VoiceSamplesReporter*> reporters;
    world.findObjectsOfType(reporters);
    ASSERT_EQ(reporters.size(), 1u);
    reporter = reporters[0];
    controller = world.find("Voice Cube")->getComponent<voice::Controller>();
  }
  const Line* line(const std::string& prefix) const { return reporter->find(prefix); }
  Strings options() {
    Strings out;
    for (const auto& o : world.find("Dropdown")->getComponent<engine::Dropdown>()->options()) {
      out.push_back(o.text);
    }
    return out;
  }

  test_support::QuietWorld world{test_support::testPlatform()};
  VoiceSamplesReporter* reporter = nullptr;
  voice::Controller* controller = nullptr;
  Quaternion start;
  bool ended = false;
};

TEST_F(VoiceSamplesTest, TheDefaultRunTurnsTheCubeUpAndStopsIt) {
  load();
  run();
  EXPECT_EQ(options(), Strings{"File microphone (voice_samples.wav)"});
  ASSERT_NE(line("microphones in the dropdown: File microphone (voice_samples.wav)"), nullptr);
  EXPECT_EQ(reporter->phrases(), (Strings{"rotate up", "stop"}));
  const Line* up = line("heard 'rotate up': turning up");
  const Line* stop = line("heard 'stop': stop after turning ");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(stop, nullptr);
  // Half a degree a frame from the frame after "rotate up" to the frame of "stop".
  const double frames = (stop->time - up->time) * 72;
  const double turned = std::stod(stop->text.substr(stop->text.rfind("turning ") + 8));
  EXPECT_NEAR(turned, 0.5 * frames, 0.6) << stop->text;
  // "rotate up" was spoken after the 1 s lead-in, "stop" 2.5 s after it.
  EXPECT_GT(up->time, 1.0);
  EXPECT_GT(stop->time - up->time, 2.5);
  EXPECT_LT(stop->time - up->time, 4.0);
  // About the cube's own x axis only.
  const Quaternion turn =
      Quaternion::inverse(start) * world.find("Voice Cube")->transform().localRotation();
  EXPECT_LT(Quaternion::angle(turn, Quaternion::angleAxis(static_cast<float>(turned), {1, 0, 0})),
            0.6f);
  EXPECT_EQ(controller->direction(), Around::stop);
  EXPECT_TRUE(ended);
  EXPECT_NEAR(world.time().timeAsDouble() - stop->time, 1.0, 1.0 / 72 + 1e-6);
}

TEST_F(VoiceSamplesTest, AMicrophoneFileGivenAfterTheBuildIsTheOneDeviceAndIsObeyed) {
  voice::test::Synth synth;
  const auto chant = voice::test::makeChant(synth, {"rotate to the left", "stop"}, 1.0, 2.0);
  ASSERT_TRUE(chant) << "flite could not speak the commands";
  voice::test::TempFolder folder;
  voice::test::writeWav(folder / "left.wav", chant->samples);
  load();
  ASSERT_TRUE(
      world.service<engine::Microphone>().useFileMicrophone((folder / "left.wav").string()));
  run();
  EXPECT_EQ(options(), Strings{"File microphone (left.wav)"});
  EXPECT_EQ(reporter->phrases(), (Strings{"rotate to the left", "stop"}));
  ASSERT_NE(line("heard 'rotate to the left': turning left"), nullptr);
  ASSERT_NE(line("heard 'stop': stop after turning "), nullptr);
  // Turned about its own up axis to the left: the face towards the user swings to the user's
  // left (-x), so the cube's own forward turns to +x.
  const Quaternion turn =
      Quaternion::inverse(start) * world.find("Voice Cube")->transform().localRotation();
  const Vector3 front = turn * Vector3::forward();
  EXPECT_GT(front.x, 0.3f) << front.toString();
  EXPECT_NEAR(front.y, 0, 1e-3f);
}

}  // namespace
}  // namespace scenes
