// speech_clip: speaks phrases with the flite synthesizer into one 16 kHz mono WAV file, with a
// lead-in and pauses between them long enough for the recognizer's voice-activity detection to
// end each phrase. The build makes the speech samples' default microphone file with it.
//
//   speech_clip OUT.wav PAUSE_SECONDS PHRASE [PHRASE...]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/wav_decoding.h"

// POSIX leaves this declaration to the program; it is passed on so that the child inherits the
// environment.
extern char** environ;

namespace {

// Shared by the silence, the conversion and the WAV header, which must agree or the clip plays at
// the wrong speed.
constexpr int kRate = 16000;

// Looks the program up in PATH, waits for it, and succeeds only on a normal exit with code 0, so
// death by a signal counts as failure. No shell is involved, so phrases need no quoting.
bool run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // These pointers refer into the strings of the by-value parameter, which must not change until
  // the spawn.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the low byte first, as WAV requires, whatever the host's byte order: 0x1234 becomes 34
// 12.
void put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The size of all that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
  // chunk's header, then the samples.
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  // Bytes per second: 16000 samples of 2 bytes make 32000.
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  for (float s : samples) {
    const float clamped = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    // Without the clamp, loud samples would wrap round. Here 0.5 becomes 16384 and -1 becomes
    // -32767, stored as 0x8001.
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767))));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: speech_clip OUT.wav PAUSE_SECONDS PHRASE [PHRASE...]\n");
    return 2;
  }
  const std::string outPath = argv[1];
  const double pause = std::atof(argv[2]);
  const auto silence = [](double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
  };
  // The process id keeps simultaneous runs apart; within a run the phrases take turns using this
  // one file.
  const std::string spoken = (std::filesystem::temp_directory_path() /
                              ("speech_clip_" + std::to_string(getpid()) + ".wav"))
                                 .string();
  std::vector<float> clip = silence(1.0);
  for (int i = 3; i < argc; ++i) {
    if (!run({"flite", "-voice", "slt", "-t", argv[i], "-o", spoken})) {
      std::fprintf(stderr, "speech_clip: flite could not speak '%s'\n", argv[i]);
      return 1;
    }
    engine::DecodedAudio audio;
    std::vector<float> mono;
    std::string error;
    if (!engine::decodeWav(spoken, audio, error) ||
        !engine::convertToMono(audio.samples, audio.channels, audio.frequency, kRate, mono,
                               error)) {
      std::fprintf(stderr, "speech_clip: %s\n", error.c_str());
      return 1;
    }
    clip.insert(clip.end(), mono.begin(), mono.end());
    // Added after the last phrase too, so that it can also be ended by silence. A pause of 1.5
    // adds 24000 samples.
    const std::vector<float> gap = silence(pause);
    clip.insert(clip.end(), gap.begin(), gap.end());
  }
  std::filesystem::remove(spoken);
  std::filesystem::create_directories(std::filesystem::path(outPath).parent_path());
  if (!writeWav(outPath, clip)) {
    std::fprintf(stderr, "speech_clip: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
