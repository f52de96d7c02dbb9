// Shared by the audio tests: WAV files written on the fly into a per-test folder, signals to
// fill them with, and a scoped environment variable for SDL's own driver choice.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::test {

inline constexpr float kFrame = 1.0f / 72.0f;

// PCM WAV, 8-bit (unsigned) or 16-bit, from interleaved samples in −1..1.
void writeWav(const std::filesystem::path& path, int channels, int rate, int bits,
              std::span<const float> interleaved);
// What a sample reads back as once stored with `bits` bits.
float quantized(float value, int bits);
// The same sine on every channel, interleaved.
std::vector<float> sine(int frames, int channels, int rate, float hz, float amplitude);

// Sets (or with nullopt removes) an environment variable for the scope's life.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Gives each test its own folder for the files it writes.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest();
  ~AudioTest() override;

  std::filesystem::path file(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
};

}  // namespace engine::test
