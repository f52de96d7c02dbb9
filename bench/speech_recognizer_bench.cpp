// Speed of the speech recognizer on synthesized commands: real-time factor of decoding through
// readMicBuffer (seconds of wall time per second of audio; the target is at most 0.05), also
// for a chant without pauses, where the whole stream is decoded; and
// latency from the end of a word's voiced samples to its result, both as audio that had to be
// fed after the word and as wall time spent decoding it. Before the benchmarks it prints the
// recognition accuracy per synthetic voice.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/support/speech_audio.h"

namespace {

using speech_audio::AudioStream;
using speech_audio::SpeechSynth;
using Clock = std::chrono::steady_clock;

using speech_audio::kCommandCount;
using speech_audio::Pronunciation;
constexpr const auto& kWords = speech_audio::kCommandWords;
constexpr const char* kGrammar = speech_audio::kCommandGrammar;
constexpr const char* kKeyword = speech_audio::kCommandKeyword;
// One frame of a 72 Hz loop at 16 kHz.
constexpr int32_t kFrameBytes = 444;

void* makeRecognizer(bool keyword) {
  void* recognizer = makeSR();
  printLog(recognizer, 0);
  setThreshold(recognizer, 1e-20);
  setVadThreshold(recognizer, 4.0);
  saveLogIntoFile(recognizer, 0);
  setBaseGrammar(recognizer, "main");
  if (!runRecognizerSetup(recognizer, SPEECH_MODEL_DIR)) {
    disposeSR(recognizer);
    return nullptr;
  }
  for (const Pronunciation& entry : kWords)
    addWordIntoDictionary(recognizer, entry.word, entry.phones);
  addGrammarString(recognizer, "main", kGrammar);
  if (keyword) setKeyword(recognizer, kKeyword);
  startListeningMic(recognizer);
  return recognizer;
}

bool sameWord(const std::string& heard, const std::string& said) {
  auto isBomb = [](const std::string& word) { return word == "bom" || word == "bomb"; };
  return heard == said || (isBomb(heard) && isBomb(said));
}

struct Utterances {
  std::vector<std::string> said;
  AudioStream stream;
};

std::optional<Utterances> speakAll(SpeechSynth& synth, const std::vector<std::string>& texts,
                                   int gapMs = 1000) {
  Utterances out;
  out.stream.addSilence(600);
  for (const std::string& text : texts) {
    std::optional<std::vector<int16_t>> samples = synth.speak(text);
    if (!samples) return std::nullopt;
    out.stream.addWord(*samples);
    out.stream.addSilence(gapMs);
    out.said.push_back(text);
  }
  return out;
}

std::vector<std::string> commandWords() {
  std::vector<std::string> words;
  for (int i = 0; i < kCommandCount; ++i) words.emplace_back(kWords[i].word);
  return words;
}

void printAccuracy(const char* voice) {
  SpeechSynth synth(voice);
  int fresh = 0;
  std::string misses;
  // A fresh decoder per word: the first utterance after set-up, the hardest case.
  for (const std::string& word : commandWords()) {
    std::optional<Utterances> one = speakAll(synth, {word});
    void* recognizer = makeRecognizer(false);
    if (!one || !recognizer) return;
    const std::vector<uint8_t> bytes = one->stream.bytes();
    const int32_t chunk[] = {kFrameBytes};
    const std::vector<speech_audio::Heard> heard = speech_audio::feed(recognizer, bytes, chunk);
    disposeSR(recognizer);
    const std::string got = heard.empty() ? "-" : heard.front().text;
    if (heard.size() == 1 && sameWord(got, word)) {
      ++fresh;
    } else {
      misses += " " + word + "->" + got;
    }
  }
  // All words in one stream through one decoder.
  std::optional<Utterances> all = speakAll(synth, commandWords());
  void* recognizer = makeRecognizer(false);
  if (!all || !recognizer) return;
  const std::vector<uint8_t> bytes = all->stream.bytes();
  const int32_t chunk[] = {kFrameBytes};
  const std::vector<speech_audio::Heard> heard = speech_audio::feed(recognizer, bytes, chunk);
  disposeSR(recognizer);
  // A result belongs to the last word whose voiced end had been fed when it appeared.
  std::vector<std::string> byWord(all->said.size());
  const std::vector<size_t>& ends = all->stream.voicedEnds();
  for (const speech_audio::Heard& result : heard) {
    size_t word = 0;
    while (word + 1 < ends.size() && ends[word + 1] <= result.samplesFed) ++word;
    byWord[word] += byWord[word].empty() ? result.text : " " + result.text;
  }
  int streamed = 0;
  std::string streamMisses;
  for (size_t i = 0; i < byWord.size(); ++i) {
    if (sameWord(byWord[i], all->said[i])) {
      ++streamed;
    } else {
      streamMisses += " " + all->said[i] + "->" + (byWord[i].empty() ? "-" : byWord[i]);
    }
  }
  std::printf("accuracy %-6s fresh decoder %2d/%d (misses:%s), one stream %2d/%d (misses:%s)\n",
              voice, fresh, kCommandCount, misses.c_str(), streamed, kCommandCount,
              streamMisses.c_str());
}

void decodeStream(benchmark::State& state, const Utterances& audio, bool keyword) {
  void* recognizer = makeRecognizer(keyword);
  if (!recognizer) {
    state.SkipWithError("no acoustic model");
    return;
  }
  const std::vector<uint8_t> bytes = audio.stream.bytes();
  size_t results = 0;
  Clock::duration decoding{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (size_t at = 0; at < bytes.size(); at += kFrameBytes) {
      const auto size = static_cast<int32_t>(std::min<size_t>(kFrameBytes, bytes.size() - at));
      benchmark::DoNotOptimize(readMicBuffer(recognizer, bytes.data() + at, size));
      while (getRecognitionResult(recognizer)) ++results;
    }
    decoding += Clock::now() - start;
  }
  disposeSR(recognizer);
  const double passes = static_cast<double>(state.iterations());
  state.counters["rtf"] =
      std::chrono::duration<double>(decoding).count() / (audio.stream.seconds() * passes);
  state.counters["audio_s"] = audio.stream.seconds();
  state.counters["results_per_pass"] = static_cast<double>(results) / passes;
}

// Each word's result is matched with the end of its voiced samples; the figures are means and
// maxima over the words in the stream.
void wordLatency(benchmark::State& state, const Utterances& audio, bool keyword) {
  const std::vector<uint8_t> bytes = audio.stream.bytes();
  const std::vector<size_t>& ends = audio.stream.voicedEnds();
  double audioMs = 0;
  double wallMs = 0;
  double maxAudioMs = 0;
  double maxWallMs = 0;
  size_t measured = 0;
  for (auto _ : state) {
    state.PauseTiming();
    void* recognizer = makeRecognizer(keyword);
    state.ResumeTiming();
    if (!recognizer) {
      state.SkipWithError("no acoustic model");
      return;
    }
    size_t next = 0;       // index of the word whose result is awaited
    bool waiting = false;  // the awaited word's voiced end has been fed
    Clock::time_point endFedAt{};
    for (size_t at = 0; at < bytes.size() && next < ends.size(); at += kFrameBytes) {
      const auto size = static_cast<int32_t>(std::min<size_t>(kFrameBytes, bytes.size() - at));
      const Clock::time_point before = Clock::now();
      readMicBuffer(recognizer, bytes.data() + at, size);
      const size_t fed = (at + static_cast<size_t>(size)) / 2;
      if (!waiting && fed >= ends[next]) {
        waiting = true;
        endFedAt = before;
      }
      if (getRecognitionResult(recognizer) && waiting) {
        const double heardAudioMs =
            static_cast<double>(fed - ends[next]) * 1000.0 / speech_audio::kSampleRate;
        const double heardWallMs =
            std::chrono::duration<double, std::milli>(Clock::now() - endFedAt).count();
        audioMs += heardAudioMs;
        wallMs += heardWallMs;
        maxAudioMs = std::max(maxAudioMs, heardAudioMs);
        maxWallMs = std::max(maxWallMs, heardWallMs);
        ++measured;
        ++next;
        waiting = false;
      } else if (waiting && next + 1 < ends.size() && fed >= ends[next + 1]) {
        ++next;  // that word gave no result; wait for the next one
        endFedAt = before;
      }
    }
    state.PauseTiming();
    disposeSR(recognizer);
    state.ResumeTiming();
  }
  const double count = measured ? static_cast<double>(measured) : 1.0;
  state.counters["audio_ms"] = audioMs / count;
  state.counters["audio_ms_max"] = maxAudioMs;
  state.counters["wall_ms"] = wallMs / count;
  state.counters["wall_ms_max"] = maxWallMs;
  state.counters["words_heard"] =
      static_cast<double>(measured) / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  for (const char* voice : {"slt", "rms", "awb", "kal16"}) printAccuracy(voice);

  SpeechSynth synth("slt");
  const std::optional<Utterances> commands = speakAll(synth, commandWords());
  const std::optional<Utterances> keywords =
      speakAll(synth, {kKeyword, "lamb", kKeyword, "home", kKeyword});
  // Voice without a pause long enough to end the utterance: everything is decoded.
  const std::optional<Utterances> chant = speakAll(synth, std::vector<std::string>(20, "lamb"), 0);
  if (!commands || !keywords || !chant) {
    std::fprintf(stderr, "flite could not synthesize the benchmark words\n");
    return 1;
  }
  benchmark::RegisterBenchmark("decode/grammar", decodeStream, *commands, false)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decode/keyword", decodeStream, *keywords, true)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("decode/chant", decodeStream, *chant, false)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("latency/grammar", wordLatency, *commands, false)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("latency/keyword", wordLatency, *keywords, true)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
