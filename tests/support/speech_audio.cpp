/*
 * Makes speech audio and plays it into the recognizer's C interface. SpeechSynth has flite write a
 * WAV file and resamples it, AudioStream joins such words with faint noise, and withPinkNoise
 * turns the samples into noisy bytes. listenForChakraWords readies a recognizer, feed pushes the
 * bytes through it and gathers results, and texts reduces those to strings that matchedInOrder can
 * score.
 */
#include "tests/support/speech_audio.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <system_error>

#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/support/wav_reader.h"

extern char** environ;

namespace speech_audio {

bool runProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // argv borrows the strings' own buffers, so arguments must stay unchanged until the spawn; the
  // closing null marks the end of the list.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  // A child ended by a signal counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SpeechSynth::SpeechSynth(std::string voice) : voice_(std::move(voice)) {}

std::optional<std::vector<int16_t>> SpeechSynth::speak(std::string_view text) {
  if (folder_.path().empty()) return std::nullopt;
  // The counter gives each call a new file name, so a failed run cannot pick up an earlier word's
  // audio.
  const std::filesystem::path wav = folder_ / ("spoken-" + std::to_string(files_++) + ".wav");
  // No shell is involved, so spaces and quotes in the text reach flite within one argument.
  if (!runProgram({"flite", "-voice", voice_, "-t", std::string(text), "-o", wav.string()}))
    return std::nullopt;
  std::optional<PcmAudio> audio = readWav(wav);
  if (!audio || audio->samples.empty()) return std::nullopt;
  return resample(audio->samples, audio->sampleRate, kSampleRate);
}

int16_t AudioStream::noise() {
  // A linear congruential step that wraps at 32 bits. The upper bits are used because the low ones
  // repeat quickly; modulo 61 less 30 gives -30 to 30.
  noiseState_ = noiseState_ * 1103515245u + 12345u;
  return static_cast<int16_t>(static_cast<int>((noiseState_ >> 16) % 61u) - 30);
}

void AudioStream::addSilence(int milliseconds) {
  // Multiplies before dividing so that parts of a second survive: 600 ms gives 9600 samples.
  const auto count = static_cast<size_t>(milliseconds) * kSampleRate / 1000;
  for (size_t i = 0; i < count; ++i) samples_.push_back(noise());
}

void AudioStream::addWord(const std::vector<int16_t>& word) {
  int peak = 0;
  for (int16_t sample : word) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  size_t lastVoiced = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    // A sample counts as voiced above a fiftieth of the peak: with a peak of 10000, above 200.
    // This leaves the quiet tail out of the word's end.
    if (std::abs(static_cast<int>(word[i])) * 50 > peak) lastVoiced = i;
  }
  const size_t start = samples_.size();
  for (int16_t sample : word) {
    // The sum is an int, clamped before narrowing, so 32760 + 30 becomes 32767 rather than
    // wrapping negative.
    samples_.push_back(static_cast<int16_t>(std::clamp(sample + noise(), -32768, 32767)));
  }
  // One past the last voiced sample, counted from the start of the stream, so it compares directly
  // with Heard::samplesFed.
  voicedEnds_.push_back(start + lastVoiced + 1);
}

std::vector<uint8_t> AudioStream::bytes() const {
  std::vector<uint8_t> out;
  out.reserve(samples_.size() * 2);
  for (int16_t sample : samples_) {
    const auto bits = static_cast<uint16_t>(sample);
    out.push_back(static_cast<uint8_t>(bits & 0xff));
    out.push_back(static_cast<uint8_t>(bits >> 8));
  }
  return out;
}

std::vector<double> pinkNoise(size_t count, unsigned seed) {
  std::minstd_rand random(seed);
  std::normal_distribution<double> white;
  double b[7] = {};
  std::vector<double> noise(count);
  for (double& n : noise) {
    const double w = white(random);
    // Each of these filters is a leaky sum of the same white value, from slow to fast: 0.99886
    // remembers about 877 samples, 0.55 about 2.
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    n = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    // Set after n is formed, so b[6] adds the previous sample's white value.
    b[6] = w * 0.115926;
  }
  return noise;
}

std::vector<uint8_t> withPinkNoise(const std::vector<int16_t>& clean, double snrDb, unsigned seed) {
  double speechPower = 0;
  size_t voiced = 0;
  for (const int16_t sample : clean) {
    if (std::abs(static_cast<int>(sample)) > 300) {
      speechPower += static_cast<double>(sample) * sample;
      ++voiced;
    }
  }
  const std::vector<double> noise = pinkNoise(clean.size(), seed);
  double noisePower = 0;
  for (const double n : noise) noisePower += n * n;
  // Speech RMS over noise RMS, lowered by snrDb: 2000 over 2 at 20 dB gives 100, so the noise ends
  // up at 200. With no voiced samples or no noise the gain is 0, which avoids dividing by zero and
  // leaves the samples unchanged.
  const double gain = voiced == 0 || noisePower == 0
                          ? 0.0
                          : std::sqrt(speechPower / static_cast<double>(voiced) /
                                      (noisePower / static_cast<double>(noise.size()))) /
                                std::pow(10.0, snrDb / 20);
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * clean.size());
  for (size_t i = 0; i < clean.size(); ++i) {
    const auto mixed =
        static_cast<int16_t>(std::clamp(std::lround(clean[i] + gain * noise[i]), -32768L, 32767L));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(mixed) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(mixed) >> 8));
  }
  return bytes;
}

std::vector<uint8_t> wordsInPinkNoise(SpeechSynth& synth, const std::vector<std::string>& words,
                                      double snrDb, unsigned seed, int rounds) {
  AudioStream stream;
  // The stream's own noise stays within 30, under the 300 that withPinkNoise counts as voiced, so
  // pauses do not affect the level.
  stream.addSilence(600);
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& word : words) {
      std::optional<std::vector<int16_t>> samples = synth.speak(word);
      EXPECT_TRUE(samples) << "flite could not speak '" << word << "'";
      if (samples) stream.addWord(*samples);
      stream.addSilence(1000);
    }
  }
  return withPinkNoise(stream.samples(), snrDb, seed);
}

size_t matchedInOrder(const std::vector<std::string>& spoken,
                      const std::vector<std::string>& heard) {
  // The extra row and column stand for empty prefixes and stay 0.
  std::vector<std::vector<size_t>> best(spoken.size() + 1, std::vector<size_t>(heard.size() + 1));
  for (size_t i = 1; i <= spoken.size(); ++i) {
    for (size_t j = 1; j <= heard.size(); ++j) {
      // Equal words extend the match of both shorter prefixes; otherwise one word is dropped from
      // either side. Spoken lamb, van, run against heard lamb, run scores 2.
      best[i][j] = spoken[i - 1] == heard[j - 1] ? best[i - 1][j - 1] + 1
                                                 : std::max(best[i - 1][j], best[i][j - 1]);
    }
  }
  return best[spoken.size()][heard.size()];
}

std::vector<Heard> feed(void* recognizer, std::span<const uint8_t> bytes,
                        std::span<const int32_t> chunkBytes, bool poll) {
  std::vector<Heard> heard;
  auto collect = [&](size_t fedBytes) {
    // Drains the waiting results until a null or empty text, copying each into a string at once.
    // Two bytes make a sample, hence the halving.
    while (const char* text = getRecognitionResult(recognizer)) {
      if (*text == '\0') break;
      heard.push_back({text, fedBytes / 2});
    }
  };
  size_t at = 0;
  for (size_t chunk = 0; at < bytes.size(); ++chunk) {
    // The last chunk is cut to what remains: sizes 320 and 700 split 1200 bytes into 320, 700 and
    // 180. chunkBytes needs at least one positive size for the loop to advance.
    const size_t size =
        std::min(static_cast<size_t>(chunkBytes[chunk % chunkBytes.size()]), bytes.size() - at);
    if (!readMicBuffer(recognizer, bytes.data() + at, static_cast<int32_t>(size))) break;
    at += size;
    if (poll) collect(at);
  }
  // Also runs after a refused chunk; without polling, results gathered here all carry the final
  // position.
  collect(at);
  return heard;
}

std::vector<std::string> texts(const std::vector<Heard>& heard) {
  std::vector<std::string> out;
  for (const Heard& entry : heard) out.push_back(entry.text);
  return out;
}

std::string listenForChakraWords(void* recognizer, const char* modelDir) {
  setVadThreshold(recognizer, 4.0);
  // Names the same search that kChakraGrammar is added under below.
  setBaseGrammar(recognizer, "main");
  if (runRecognizerSetup(recognizer, modelDir) != 1) return "runRecognizerSetup";
  // The grammar is made of these words, so they enter the dictionary before it is added.
  for (const Pronunciation& entry : kChakraWords) {
    if (addWordIntoDictionary(recognizer, entry.word, entry.phones) != 1) {
      return std::string("addWordIntoDictionary ") + entry.word;
    }
  }
  if (addGrammarString(recognizer, "main", kChakraGrammar) != 1) return "addGrammarString";
  if (startListeningMic(recognizer) != 1) return "startListeningMic";
  return {};
}

}  // namespace speech_audio
