#include "audio_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace engine::test {

namespace {

void put16(std::ofstream& out, std::uint32_t v) {
  out.put(static_cast<char>(v & 0xff));
  out.put(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

int quantize(float value, int bits) {
  if (bits == 8) return std::clamp(static_cast<int>(std::lround(value * 127.0f)) + 128, 0, 255);
  return std::clamp(static_cast<int>(std::lround(value * 32767.0f)), -32768, 32767);
}

}  // namespace

void writeWav(const std::filesystem::path& path, int channels, int rate, int bits,
              std::span<const float> interleaved) {
  const auto bytesPerSample = static_cast<std::uint32_t>(bits / 8);
  const auto dataBytes = static_cast<std::uint32_t>(interleaved.size()) * bytesPerSample;
  const auto blockAlign = static_cast<std::uint32_t>(channels) * bytesPerSample;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // integer PCM
  put16(out, static_cast<std::uint32_t>(channels));
  put32(out, static_cast<std::uint32_t>(rate));
  put32(out, static_cast<std::uint32_t>(rate) * blockAlign);
  put16(out, blockAlign);
  put16(out, static_cast<std::uint32_t>(bits));
  out.write("data", 4);
  put32(out, dataBytes);
  for (float v : interleaved) {
    const int q = quantize(v, bits);
    if (bits == 8) {
      out.put(static_cast<char>(q));
    } else {
      put16(out, static_cast<std::uint32_t>(q) & 0xffff);
    }
  }
}

float quantized(float value, int bits) {
  const int q = quantize(value, bits);
  return bits == 8 ? static_cast<float>(q - 128) / 128.0f : static_cast<float>(q) / 32768.0f;
}

std::vector<float> sine(int frames, int channels, int rate, float hz, float amplitude) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    const double phase = 2.0 * 3.14159265358979 * hz * i / rate;
    out.insert(out.end(), static_cast<std::size_t>(channels),
               amplitude * static_cast<float>(std::sin(phase)));
  }
  return out;
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

AudioTest::AudioTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  dir_ = std::filesystem::temp_directory_path() /
         ("mindful_audio_" + name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir_);
}

AudioTest::~AudioTest() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace engine::test
