// How well the chakra level hears, through the whole chain: words spoken by flite, mixed with
// noise by sox, played by the file microphone into the chakra scene and recognized by the
// native library behind the voice component. Prints, per voice and condition, the words heard
// right of the words spoken; for unlisted words the false results per word, for a chant with
// short gaps the results per two seconds and how long after each word's end its result came.
//
//   speech_accuracy [VOICE ...] [--only CONDITION ...] [--realisations N] [--keep DIR]
//
// Noisy conditions are summed over N realisations of the noise (3 unless told otherwise).
//
// The speech level is that of the loudest voiced stretches (10 ms frames within 30 dB of the
// loudest frame), so a signal-to-noise ratio compares the noise with the words, not with the
// pauses between them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "portal_experience/lvl.h"
#include "scenes/chakra_reporter.h"
#include "scenes/chakra_scene.h"
#include "tests/support/speech_audio.h"
#include "tests/support/test_platform.h"
#include "tests/support/wav_reader.h"
#include "tests/voice/voice_test_support.h"
#include "voice/parlomir.h"

namespace {

using Strings = std::vector<std::string>;
using voice::test::kFrame;
using voice::test::kRate;

enum class Kind { Listed, Unlisted, Chant };

struct Condition {
  std::string name;
  Kind kind = Kind::Listed;
  double stretch = 1.0;  // flite's duration_stretch: above 1 speaks slower
  double level = 1.0;    // of the normal speech level
  std::string noise;     // sox noise type, or empty
  double snrDb = 0;
};

const Condition kConditions[] = {
    {"normal", Kind::Listed, 1.0, 1.0, "", 0},
    {"slow", Kind::Listed, 1.5, 1.0, "", 0},
    {"fast", Kind::Listed, 0.75, 1.0, "", 0},
    {"pink 30 dB", Kind::Listed, 1.0, 1.0, "pinknoise", 30},
    {"pink 20 dB", Kind::Listed, 1.0, 1.0, "pinknoise", 20},
    {"pink 10 dB", Kind::Listed, 1.0, 1.0, "pinknoise", 10},
    {"brown 30 dB", Kind::Listed, 1.0, 1.0, "brownnoise", 30},
    {"brown 20 dB", Kind::Listed, 1.0, 1.0, "brownnoise", 20},
    {"brown 10 dB", Kind::Listed, 1.0, 1.0, "brownnoise", 10},
    {"level 0.1", Kind::Listed, 1.0, 0.1, "", 0},
    {"unlisted", Kind::Unlisted, 1.0, 1.0, "", 0},
    {"chant 150 ms", Kind::Chant, 1.0, 1.0, "", 0},
};

// Ordinary words that no chakra accepts and that sound like none of the accepted ones.
const Strings kUnlisted = {"hello", "light",  "water",  "window",  "table",   "music",  "yellow",
                           "river", "garden", "pencil", "morning", "chair",   "orange", "summer",
                           "paper", "basket", "tiger",  "flower",  "kitchen", "simple"};

constexpr double kNormalPeak = 0.5;  // of full scale, leaving room for the noise
constexpr double kLeadSeconds = 1.5;
constexpr double kGapSeconds = 1.0;
constexpr int kChantRepeats = 50;
constexpr double kChantGapSeconds = 0.15;
// Noisy conditions are heard in several realisations of the noise, each this much further into
// sox's repeatable noise.
constexpr double kRealisationSeconds = 61;

// Every word some chakra accepts, each once, in the level's order.
Strings acceptedWords() {
  Strings words;
  for (const Strings& list : lvl::approvedWords()) {
    for (const std::string& w : list) {
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
  }
  return words;
}

// "bom" and "bomb" sound alike; either counts as the other.
std::string folded(const std::string& word) { return word == "bomb" ? "bom" : word; }

Strings foldedAll(const Strings& words) {
  Strings out;
  for (const std::string& w : words) out.push_back(folded(w));
  return out;
}

double activeLevel(const std::vector<std::int16_t>& samples) {
  constexpr std::size_t kFrameSamples = kRate / 100;
  std::vector<double> energies;
  for (std::size_t at = 0; at + kFrameSamples <= samples.size(); at += kFrameSamples) {
    double sum = 0;
    for (std::size_t i = at; i < at + kFrameSamples; ++i)
      sum += static_cast<double>(samples[i]) * samples[i];
    energies.push_back(sum / kFrameSamples);
  }
  if (energies.empty()) return 0;
  const double loudest = *std::max_element(energies.begin(), energies.end());
  double sum = 0;
  int count = 0;
  for (double e : energies) {
    if (e >= loudest * 1e-3) {
      sum += e;
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

double rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

struct Audio {
  std::vector<std::int16_t> samples;
  std::vector<double> wordStarts;  // seconds into the audio
  std::vector<double> wordEnds;
  double speechLevel = 0;  // RMS of the voiced stretches of the words
};

std::optional<Audio> speak(const std::string& voiceName, const Condition& c, const Strings& words,
                           double gap) {
  voice::test::Synth synth({voiceName, c.stretch, kNormalPeak * c.level});
  Audio audio;
  std::vector<std::int16_t> voiced;
  std::uint32_t noise = 99;
  auto silence = [&](double seconds) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < n; ++i) {
      noise = noise * 1103515245u + 12345u;
      audio.samples.push_back(
          static_cast<std::int16_t>(static_cast<int>((noise >> 16) % 21u) - 10));
    }
  };
  silence(kLeadSeconds);
  for (const std::string& w : words) {
    const std::vector<std::int16_t>* spoken = synth.speak(w);
    if (!spoken) return std::nullopt;
    // Without flite's own leading and trailing silence, so a gap is the pause between voices:
    // the word runs from the first to the last 10 ms frame within 45 dB of its loudest frame,
    // with 20 ms more on either side.
    constexpr std::ptrdiff_t kStep = kRate / 100;
    std::vector<double> energies;
    for (std::ptrdiff_t at = 0; at + kStep <= static_cast<std::ptrdiff_t>(spoken->size());
         at += kStep) {
      double sum = 0;
      for (std::ptrdiff_t i = at; i < at + kStep; ++i)
        sum += static_cast<double>((*spoken)[static_cast<size_t>(i)]) *
               (*spoken)[static_cast<size_t>(i)];
      energies.push_back(sum);
    }
    if (energies.empty()) return std::nullopt;
    const double floor = *std::max_element(energies.begin(), energies.end()) * std::pow(10.0, -4.5);
    const auto firstFrame =
        std::find_if(energies.begin(), energies.end(), [&](double e) { return e >= floor; });
    const auto lastFrame = std::find_if(energies.rbegin(), energies.rend(), [&](double e) {
                             return e >= floor;
                           }).base();
    const std::ptrdiff_t voiceStart = (firstFrame - energies.begin()) * kStep;
    const std::ptrdiff_t voiceEnd = (lastFrame - energies.begin()) * kStep;
    constexpr std::ptrdiff_t kMargin = kRate / 50;
    const std::ptrdiff_t before = std::min(kMargin, voiceStart);
    const std::ptrdiff_t after =
        std::min(kMargin, static_cast<std::ptrdiff_t>(spoken->size()) - voiceEnd);
    const auto first = spoken->begin() + (voiceStart - before);
    const auto last = spoken->begin() + (voiceEnd + after);
    audio.wordStarts.push_back(
        static_cast<double>(audio.samples.size() + static_cast<size_t>(before)) / kRate);
    audio.samples.insert(audio.samples.end(), first, last);
    voiced.insert(voiced.end(), first, last);
    audio.wordEnds.push_back(
        static_cast<double>(audio.samples.size() - static_cast<size_t>(after)) / kRate);
    silence(gap);
  }
  silence(2.0);
  audio.speechLevel = activeLevel(voiced);
  return audio;
}

// Adds sox's steady noise of that colour at the ratio asked for, mixed by sox.
bool addNoise(Audio& audio, const Condition& c, const std::filesystem::path& folder,
              int realisation) {
  const std::filesystem::path clean = folder / "clean.wav";
  const std::filesystem::path noise = folder / "noise.wav";
  const std::filesystem::path mixed = folder / "mixed.wav";
  voice::test::writeWav(clean, audio.samples);
  // sox's noise repeats from run to run; each realisation is a later stretch of it.
  const double offset = kRealisationSeconds * realisation;
  const std::string seconds =
      std::to_string(static_cast<double>(audio.samples.size()) / kRate + offset);
  if (!speech_audio::runProgram({"sox", "-R", "-q", "-n", "-r", std::to_string(kRate), "-b", "16",
                                 "-c", "1", noise.string(), "synth", seconds, c.noise, "vol", "0.5",
                                 "trim", std::to_string(offset)})) {
    return false;
  }
  const std::optional<speech_audio::PcmAudio> generated = speech_audio::readWav(noise);
  if (!generated || generated->samples.empty()) return false;
  const double gain = audio.speechLevel / rms(generated->samples) / std::pow(10.0, c.snrDb / 20);
  if (!speech_audio::runProgram({"sox", "-R", "-q", "-m", "-v", "1", clean.string(), "-v",
                                 std::to_string(gain), noise.string(), mixed.string()})) {
    return false;
  }
  const std::optional<speech_audio::PcmAudio> result = speech_audio::readWav(mixed);
  if (!result) return false;
  audio.samples = result->samples;
  return true;
}

struct Heard {
  std::string word;
  double atSeconds;  // into the audio, when the level got it
};

// The audio played into the chakra scene; every word the voice component delivers.
std::vector<Heard> listen(const Audio& audio, const std::filesystem::path& folder) {
  const std::filesystem::path wav = folder / "mic.wav";
  voice::test::writeWav(wav, audio.samples);
  engine::World world{test_support::testPlatform()};
  world.logger().removeStandardErrorSink();
  world.scenes().addScene("chakra", scenes::buildChakraScene);
  world.loadSceneNow(0);
  auto& microphone = world.service<engine::Microphone>();
  if (!microphone.useFileMicrophone(wav.string())) return {};
  std::vector<Heard> heard;
  std::optional<double> micStart;
  auto* voiceComponent = world.find("Voice")->getComponent<voice::Parlomir>();
  voiceComponent->RecognitionResult.addListener([&](const std::string& word) {
    heard.push_back({word, world.time().timeAsDouble() - micStart.value_or(0)});
  });
  const double seconds = static_cast<double>(audio.samples.size()) / kRate + 3.0;
  for (long frame = 0; frame < static_cast<long>(seconds * 72); ++frame) {
    world.step(kFrame);
    // Recording starts in the input step of this frame; the file plays from there.
    if (!micStart && microphone.isRecording("")) micStart = world.time().timeAsDouble() - kFrame;
  }
  return heard;
}

struct Row {
  int right = 0;
  int spoken = 0;
  int results = 0;
  double audioSeconds = 0;
  double meanLatency = 0;
  double maxLatency = 0;
};

bool verbose = false;
bool keepWords = false;

Row measure(const std::string& voiceName, const Condition& c, const std::filesystem::path& folder,
            int realisation) {
  Strings words;
  double gap = kGapSeconds;
  if (c.kind == Kind::Listed) {
    for (int round = 0; round < 2; ++round) {
      for (const std::string& w : acceptedWords()) words.push_back(w);
    }
  } else if (c.kind == Kind::Unlisted) {
    words = kUnlisted;
  } else {
    words.assign(kChantRepeats, "lamb");
    gap = kChantGapSeconds;
  }
  std::optional<Audio> audio = speak(voiceName, c, words, gap);
  if (!audio || (!c.noise.empty() && !addNoise(*audio, c, folder, realisation))) return {};
  const std::vector<Heard> heard = listen(*audio, folder);
  if (keepWords) {
    FILE* out = std::fopen((folder / "words.txt").c_str(), "w");
    for (size_t i = 0; i < words.size(); ++i) {
      std::fprintf(out, "%.3f %.3f %s\n", audio->wordStarts[i], audio->wordEnds[i],
                   words[i].c_str());
    }
    std::fclose(out);
  }
  Row row;
  row.spoken = static_cast<int>(words.size());
  row.results = static_cast<int>(heard.size());
  Strings heardWords;
  for (const Heard& h : heard) heardWords.push_back(h.word);
  if (verbose) {
    std::printf("  spoken:");
    for (const std::string& w : words) std::printf(" %s", w.c_str());
    std::printf("\n  heard: ");
    for (const Heard& h : heard) std::printf(" %s@%.2f", h.word.c_str(), h.atSeconds);
    std::printf("\n");
  }
  if (c.kind != Kind::Unlisted)
    row.right =
        static_cast<int>(speech_audio::matchedInOrder(foldedAll(words), foldedAll(heardWords)));
  if (c.kind == Kind::Chant) {
    row.audioSeconds = audio->wordEnds.back() - kLeadSeconds;
    // Each result against the end of the latest word before it.
    int counted = 0;
    for (const Heard& h : heard) {
      const auto after =
          std::upper_bound(audio->wordEnds.begin(), audio->wordEnds.end(), h.atSeconds);
      if (after == audio->wordEnds.begin()) continue;
      const double latency = h.atSeconds - *(after - 1);
      row.meanLatency += latency;
      row.maxLatency = std::max(row.maxLatency, latency);
      ++counted;
    }
    if (counted) row.meanLatency /= counted;
  }
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  Strings voices;
  Strings only;
  std::optional<std::filesystem::path> keep;
  int realisations = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--only" && i + 1 < argc) {
      only.emplace_back(argv[++i]);
    } else if (a == "--realisations" && i + 1 < argc) {
      realisations = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
      keepWords = true;
    } else {
      voices.push_back(a);
    }
  }
  if (voices.empty()) voices = {"slt", "rms"};
  voice::test::TempFolder scratch;

  std::printf("%-5s  %-13s  %-15s  %s\n", "voice", "condition", "words right", "notes");
  for (const std::string& voiceName : voices) {
    for (const Condition& c : kConditions) {
      if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
      const std::filesystem::path folder =
          keep ? *keep / (voiceName + "-" + c.name) : scratch.path();
      std::filesystem::create_directories(folder);
      // Clean speech is the same every time; noisy speech is summed over the realisations.
      const int runs = c.noise.empty() ? 1 : realisations;
      Row row;
      for (int run = 0; run < runs; ++run) {
        const Row one = measure(voiceName, c, folder, run);
        if (one.spoken == 0) {
          row = {};
          break;
        }
        row.right += one.right;
        row.spoken += one.spoken;
        row.results += one.results;
        row.audioSeconds += one.audioSeconds;
        row.meanLatency = one.meanLatency;
        row.maxLatency = std::max(row.maxLatency, one.maxLatency);
      }
      if (row.spoken == 0) {
        std::printf("%-5s  %-13s  could not make the audio (flite or sox missing?)\n",
                    voiceName.c_str(), c.name.c_str());
        continue;
      }
      char right[32];
      if (c.kind == Kind::Unlisted) {
        std::snprintf(right, sizeof right, "-");
      } else {
        std::snprintf(right, sizeof right, "%d/%d %3.0f %%", row.right, row.spoken,
                      100.0 * row.right / row.spoken);
      }
      char notes[128] = "";
      if (c.kind == Kind::Listed) {
        std::snprintf(notes, sizeof notes, "%d results", row.results);
      } else if (c.kind == Kind::Unlisted) {
        std::snprintf(notes, sizeof notes, "%d false results in %d unlisted words (%.2f per word)",
                      row.results, row.spoken, static_cast<double>(row.results) / row.spoken);
      } else {
        std::snprintf(notes, sizeof notes,
                      "%d results in %.1f s (%.1f per 2 s), latency mean %.2f s max %.2f s",
                      row.results, row.audioSeconds, 2 * row.results / row.audioSeconds,
                      row.meanLatency, row.maxLatency);
      }
      std::printf("%-5s  %-13s  %-15s  %s\n", voiceName.c_str(), c.name.c_str(), right, notes);
      std::fflush(stdout);
    }
  }
  return 0;
}
