/*
 * Loads 16-bit PCM WAV files as mono samples and converts samples between rates by linear
 * interpolation. readWav takes the whole file into memory, walks its chunks to find the format and
 * the sample data, then averages the channels of each frame. The byte helpers check no bounds
 * themselves, so readWav tests each range before it calls them. Unusable files come back as
 * nullopt.
 */
#include "tests/native/wav_reader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace speech_audio {
namespace {

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t readU16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool tagAt(const std::vector<uint8_t>& bytes, size_t at, std::string_view tag) {
  return std::memcmp(bytes.data() + at, tag.data(), 4) == 0;
}

}  // namespace

std::optional<PcmAudio> readWav(const std::filesystem::path& path) {
  // Opening at the end makes tellg give the file size; the seek back to 0 has to come before the
  // read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.tellg()));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
    return std::nullopt;
  }
  if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE"))
    return std::nullopt;

  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t sampleRate = 0;
  size_t dataAt = 0;
  size_t dataSize = 0;
  // Chunks are word-aligned; unknown ones (LIST, fact, ...) are skipped.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const size_t size = readU32(bytes, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap.
    if (size > bytes.size() - body) return std::nullopt;
    if (tagAt(bytes, at, "fmt ") && size >= 16) {
      if (readU16(bytes, body) != 1) return std::nullopt;  // PCM only
      channels = readU16(bytes, body + 2);
      sampleRate = readU32(bytes, body + 4);
      bitsPerSample = readU16(bytes, body + 14);
    } else if (tagAt(bytes, at, "data")) {
      dataAt = body;
      dataSize = size;
    }
    // An odd-sized chunk is followed by a pad byte: size 5 advances 6 bytes past body.
    at = body + size + (size & 1);
  }
  // Chunk bodies start at byte 20 or later, so a dataAt of 0 means that no data chunk was found.
  if (channels == 0 || bitsPerSample != 16 || sampleRate == 0 || dataAt == 0) return std::nullopt;

  PcmAudio audio;
  audio.sampleRate = static_cast<int>(sampleRate);
  const size_t frameBytes = 2u * channels;
  audio.samples.reserve(dataSize / frameBytes);
  // An incomplete frame at the end is dropped: 10 data bytes of stereo give two frames of 4 bytes.
  for (size_t frame = dataAt; frame + frameBytes <= dataAt + dataSize; frame += frameBytes) {
    int sum = 0;
    for (size_t channel = 0; channel < channels; ++channel) {
      sum += static_cast<int16_t>(readU16(bytes, frame + 2 * channel));
    }
    audio.samples.push_back(static_cast<int16_t>(sum / channels));
  }
  return audio;
}

std::vector<int16_t> resample(const std::vector<int16_t>& samples, int fromRate, int toRate) {
  if (fromRate == toRate || samples.empty()) return samples;
  const double step = static_cast<double>(fromRate) / toRate;
  const auto count = static_cast<size_t>(static_cast<double>(samples.size()) / step);
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double position = static_cast<double>(i) * step;
    const auto left = static_cast<size_t>(position);
    // When upsampling, the last positions lie beyond the final sample. Two samples from 8000 to
    // 16000 give step 0.5 and positions 0, 0.5, 1 and 1.5; the last has left = 1, and right is
    // held at 1 instead of reading past the end.
    const size_t right = std::min(left + 1, samples.size() - 1);
    const double fraction = position - static_cast<double>(left);
    out[i] = static_cast<int16_t>(
        std::lround(samples[left] * (1.0 - fraction) + samples[right] * fraction));
  }
  return out;
}

}  // namespace speech_audio
