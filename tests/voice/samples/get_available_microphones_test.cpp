// The microphone list: the dropdown filled with the device names in their order on the first
// frame, emptied when there are none, and nothing done without a dropdown.
#include "voice/samples/get_available_microphones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/ui/dropdown.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace voice::test {
namespace {

using test_support::kFrame;

// The component under test is not part of the fixture: each test adds it when its devices are
// ready, so the next step is its first frame.
class GetAvailableMicrophonesTest : public ::testing::Test {
 protected:
  GetAvailableMicrophonesTest() {
    // Leftover options make the difference visible between a list that was emptied or replaced and
    // one that was never touched.
    dropdown.addOptions(std::vector<std::string>{"stale", "entries"});
  }
  std::vector<std::string> options() const {
    std::vector<std::string> out;
    for (const auto& o : dropdown.options()) out.push_back(o.text);
    return out;
  }

  test_support::QuietWorld world;  // no sound devices
  engine::SceneObject& list = world.createObject("Microphones");
  engine::Dropdown& dropdown = list.addComponent<engine::Dropdown>();
};

TEST_F(GetAvailableMicrophonesTest, ADeviceWithoutMicrophonesLeavesTheDropdownEmpty) {
  list.addComponent<GetAvailableMicrophones>();
  world.step(kFrame);
  EXPECT_TRUE(dropdown.options().empty());
  // The selection must be 0 even though no option exists.
  EXPECT_EQ(dropdown.value(), 0);
}

TEST_F(GetAvailableMicrophonesTest, TheDropdownListsTheDevicesOnTheFirstFrame) {
  test_support::TempFolder folder;
  const std::string wav = (folder / "speech.wav").string();
  // A tenth of a second of silence: 1600 samples at 16000 per second. Only the file's name matters
  // to this test.
  test_support::writeWav(wav, std::vector<std::int16_t>(1600, 0), 16000);
  auto& microphone = world.service<engine::Microphone>();
  // The device has to be registered before the frame that reads the list.
  ASSERT_TRUE(microphone.useFileMicrophone(wav));
  list.addComponent<GetAvailableMicrophones>();
  EXPECT_EQ(options(), (std::vector<std::string>{"stale", "entries"}));  // not before its frame
  world.step(kFrame);
  // The first check ties the options to the service's own order; the second fixes the name, so two
  // empty lists could not pass.
  EXPECT_EQ(options(), microphone.devices());
  EXPECT_EQ(options(), (std::vector<std::string>{"File microphone (speech.wav)"}));
}

// Uses a world of its own because the fixture's object has a dropdown. The frame must pass
// quietly, and the component must not create the missing dropdown.
TEST(GetAvailableMicrophones, WithoutADropdownNothingHappens) {
  test_support::QuietWorld world;
  engine::SceneObject& o = world.createObject("Plain");
  o.addComponent<GetAvailableMicrophones>();
  world.step(kFrame);
  EXPECT_EQ(o.getComponent<engine::Dropdown>(), nullptr);
}

}  // namespace
}  // namespace voice::test
