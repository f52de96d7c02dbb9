/*
 * Writes a 44-byte RIFF header and then the samples, one byte at a time with the low byte first,
 * so the files are little-endian on every host. Both writers share the header code. The float
 * writer and quantized() share quantize(), so a test can predict the value a stored sample reads
 * back as.
 */
#include "tests/support/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace test_support {

namespace {

void put16(std::ofstream& out, std::uint32_t v) {
  out.put(static_cast<char>(v & 0xff));
  out.put(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// At 8 bits, 0 becomes 128, the middle of the unsigned range, 1.0 becomes 255 and -1.0 becomes 1.
// Values outside -1..1 are clamped, not wrapped.
int quantize(float value, int bits) {
  if (bits == 8) return std::clamp(static_cast<int>(std::lround(value * 127.0f)) + 128, 0, 255);
  return std::clamp(static_cast<int>(std::lround(value * 32767.0f)), -32768, 32767);
}

// The header of a file whose data part holds `dataBytes` bytes.
void writeHeader(std::ofstream& out, int channels, int rate, int bits, std::uint32_t dataBytes) {
  const auto blockAlign = static_cast<std::uint32_t>(channels * (bits / 8));
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36.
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
}

}  // namespace

void writeWav(const std::filesystem::path& path, int channels, int rate, int bits,
              std::span<const float> interleaved) {
  std::ofstream out(path, std::ios::binary);
  writeHeader(
      out, channels, rate, bits,
      static_cast<std::uint32_t>(interleaved.size()) * static_cast<std::uint32_t>(bits / 8));
  for (float v : interleaved) {
    const int q = quantize(v, bits);
    if (bits == 8) {
      out.put(static_cast<char>(q));
    } else {
      put16(out, static_cast<std::uint32_t>(q) & 0xffff);
    }
  }
}

void writeWav(const std::filesystem::path& path, std::span<const std::int16_t> samples, int rate) {
  std::ofstream out(path, std::ios::binary);
  writeHeader(out, 1, rate, 16, static_cast<std::uint32_t>(samples.size() * 2));
  for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
}

// The divisor is one more than the scale in quantize(), so 1.0 comes back as 127/128 at 8 bits.
float quantized(float value, int bits) {
  const int q = quantize(value, bits);
  return bits == 8 ? static_cast<float>(q - 128) / 128.0f : static_cast<float>(q) / 32768.0f;
}

}  // namespace test_support
