#include "tests/voice/voice_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/support/speech_audio.h"
#include "tests/support/wav_reader.h"

namespace voice::test {

void writeText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps the bytes as given, so LF is not turned into another line end on any
  // platform.
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

Synth::Synth(Speaker speaker) : speaker_(std::move(speaker)) {}

// The pointer leads into the map, whose entries do not move when others are added, so it stays
// valid as long as the Synth. Failures return null and are not cached, so the same text is tried
// again next time.
const std::vector<std::int16_t>* Synth::speak(const std::string& text) {
  if (auto it = cache_.find(text); it != cache_.end()) return &it->second;
  if (folder_.path().empty()) return nullptr;
  // Numbered by the words cached so far: word-0.wav, then word-1.wav. A failed word leaves the
  // count unchanged, and the next one takes over its number.
  const std::filesystem::path wav = folder_ / ("word-" + std::to_string(cache_.size()) + ".wav");
  if (!speech_audio::runProgram({"flite", "-voice", speaker_.voice, "--setf",
                                 "duration_stretch=" + std::to_string(speaker_.stretch), "-t", text,
                                 "-o", wav.string()})) {
    return nullptr;
  }
  std::optional<speech_audio::PcmAudio> audio = speech_audio::readWav(wav);
  if (!audio || audio->samples.empty()) return nullptr;
  std::vector<std::int16_t> samples =
      speech_audio::resample(audio->samples, audio->sampleRate, kRate);
  // Starting at 1 avoids a division by zero for pure silence. Widening to int first lets -32768
  // have a positive counterpart.
  int peak = 1;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // With a share of 0.9 and a loudest sample of 10000 the gain is about 2.949, which brings that
  // sample to 29490.
  const double gain = speaker_.peak * 32767.0 / peak;
  for (std::int16_t& s : samples) {
    // The limits matter when the share is above 1, where the scaled value would no longer fit 16
    // bits.
    s = static_cast<std::int16_t>(
        std::clamp(static_cast<int>(std::lround(s * gain)), -32767, 32767));
  }
  return &cache_.emplace(text, std::move(samples)).first->second;
}

std::optional<Chant> makeChant(Synth& synth, const std::vector<std::string>& words,
                               double leadSeconds, double gapSeconds) {
  Chant chant;
  // The fixed seed makes the noise, and so the whole chant, the same on every run.
  std::minstd_rand noise(7);
  auto silence = [&](double seconds) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    // Noise values lie between -30 and 30. Half a second gives 8000 of them.
    for (std::size_t i = 0; i < n; ++i)
      chant.samples.push_back(static_cast<std::int16_t>(static_cast<int>(noise() % 61) - 30));
  };
  silence(leadSeconds);
  for (const std::string& word : words) {
    const std::vector<std::int16_t>* spoken = synth.speak(word);
    // One word that cannot be spoken gives up the whole chant, so callers never get a shortened
    // one.
    if (!spoken) return std::nullopt;
    chant.samples.insert(chant.samples.end(), spoken->begin(), spoken->end());
    // Taken before the gap is added: a lead-in of 8000 samples and a word of 4000 give 12000 /
    // 16000 = 0.75 seconds.
    chant.wordEnds.push_back(static_cast<double>(chant.samples.size()) / kRate);
    silence(gapSeconds);
  }
  return chant;
}

std::vector<std::string> RecordingApi::callsOf(std::string_view function) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    // The space after the name keeps out longer function names that merely begin the same way.
    if (c == function || c.rfind(std::string(function) + " ", 0) == 0) out.push_back(c);
  }
  return out;
}

std::vector<std::string> RecordingApi::names() const {
  std::vector<std::string> out;
  // A call without arguments has no space, and find's npos then makes substr return the whole
  // entry.
  for (const std::string& c : calls) out.push_back(c.substr(0, c.find(' ')));
  return out;
}

std::int32_t RecordingApi::answer(const std::string& function) const {
  auto it = answers.find(function);
  return it == answers.end() ? 1 : it->second;
}

void RecordingApi::note(std::string function, std::string args) {
  // Empty arguments leave the bare name without a trailing space, which callsOf matches by
  // equality.
  calls.push_back(args.empty() ? std::move(function) : function + " " + args);
}

void* RecordingApi::makeSR() {
  note("makeSR");
  // Handles are addresses within a small member array, so nothing is allocated or freed. The first
  // eight differ; the ninth repeats the first.
  return &handles_[made++ % 8];
}
void RecordingApi::disposeSR(void* h) {
  note("disposeSR");
  disposed.push_back(h);
}
void RecordingApi::printLog(void*, std::int32_t on) { note("printLog", std::to_string(on)); }
void RecordingApi::saveLogIntoFile(void*, std::int32_t on) {
  note("saveLogIntoFile", std::to_string(on));
}
void RecordingApi::setThreshold(void*, double v) {
  char text[32];
  // Seventeen digits identify a double exactly, while the voice threshold below is printed short,
  // 4.0 as "4".
  std::snprintf(text, sizeof text, "%.17g", v);
  note("setThreshold", text);
}
void RecordingApi::setVadThreshold(void*, double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  note("setVadThreshold", text);
}
void RecordingApi::setBaseGrammar(void*, const char* name) { note("setBaseGrammar", name); }
std::int32_t RecordingApi::runRecognizerSetup(void*, const char* folder) {
  note("runRecognizerSetup", folder);
  return answer("runRecognizerSetup");
}
std::int32_t RecordingApi::addWordIntoDictionary(void*, const char* word, const char* phones) {
  note("addWordIntoDictionary", std::string(word) + "|" + phones);
  // Setting "addWordIntoDictionary:lamb" to 0 refuses that word alone, and the plain name refuses
  // them all. The && reduces the outcome to 1 or 0, so other numbers are not passed through.
  return answer("addWordIntoDictionary:" + std::string(word)) && answer("addWordIntoDictionary");
}
std::int32_t RecordingApi::addGrammarString(void*, const char* name, const char* jsgf) {
  note("addGrammarString", std::string(name) + "|" + jsgf);
  return answer("addGrammarString");
}
void RecordingApi::setKeyword(void*, const char* keyword) { note("setKeyword", keyword); }
std::int32_t RecordingApi::startListeningMic(void*) {
  note("startListeningMic");
  return answer("startListeningMic");
}
std::int32_t RecordingApi::readMicBuffer(void*, const std::uint8_t* bytes, std::int32_t count) {
  note("readMicBuffer");
  readSizes.push_back(count);
  // The count is in bytes, not samples, and the buffers are joined in the order they arrive.
  pcm.insert(pcm.end(), bytes, bytes + count);
  return answer("readMicBuffer");
}
const char* RecordingApi::getRecognitionResult(void*) {
  note("getRecognitionResult");
  if (pendingResults.empty()) return nullptr;
  // Copied into a member before the queue entry is erased, so the returned pointer holds until the
  // next result is handed out.
  handedOut_ = pendingResults.front();
  pendingResults.erase(pendingResults.begin());
  return handedOut_.c_str();
}
std::int32_t RecordingApi::changeGrammar(void*, const char* name) {
  note("changeGrammar", name);
  return answer("changeGrammar");
}
std::int32_t RecordingApi::setSearchKeyword(void*) {
  note("setSearchKeyword");
  return answer("setSearchKeyword");
}

}  // namespace voice::test
