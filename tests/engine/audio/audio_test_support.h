// Shared by the audio tests: a folder per test for the WAV files they write, signals to fill
// them with, and what they take from support (WAV writing, scoped environment variables for
// SDL's own driver choice, the frame rate).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/frame_stepper.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace engine::test {

using test_support::kFrame;
using test_support::quantized;
using test_support::ScopedEnv;
using test_support::writeWav;

// The same sine on every channel, interleaved.
std::vector<float> sine(int frames, int channels, int rate, float hz, float amplitude);

// Gives each test its own folder for the files it writes.
class AudioTest : public ::testing::Test {
 protected:
  std::filesystem::path file(const std::string& name) const { return folder_ / name; }

 private:
  test_support::TempFolder folder_{"mindful_audio"};
};

}  // namespace engine::test
