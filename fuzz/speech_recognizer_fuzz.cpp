// The speech recognizer's C interface, driven by a byte-coded sequence of calls on a recognizer
// set up on the installed model: words and phones, grammars (raw texts and ones put together from
// grammar tokens), keywords, search switches, thresholds and audio. Checks that each call answers
// 0 or 1 as documented, that refused texts are the ones the checks must refuse, that a refused
// grammar leaves the search before it usable, and that any grammar the reader accepts is one the
// decoder library parses too, with its word graph within the reader's bound and its words among
// the reader's. Work per input is bounded: 32 calls, half a second of audio, grammars as the
// library bounds them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/speech_recognizer/input_guard.h"
#include "native/speech_recognizer/jsgf_parser.h"
#include "native/speech_recognizer/phone_set.h"
#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/native/speech_recognizer/decoder_graph.h"

namespace {

using native::InputGuard;
using native::JsgfGrammar;

constexpr int kMaxCalls = 32;
constexpr size_t kMaxAudioBytes = 16000;  // half a second
// The recognizer is made anew this often, and when the fuzzer has added this many words, so that
// its dictionary does not grow without end.
constexpr int kInputsPerRecognizer = 256;
constexpr int kWordsPerRecognizer = 64;

struct Word {
  const char* word;
  const char* phones;
};
constexpr Word kWords[] = {{"a", "AH"},          {"b", "B IY"},        {"c", "S IY"},
                           {"lamb", "L AE M"},   {"plum", "P L AH M"}, {"hello", "HH AH L OW"},
                           {"stop", "S T AA P"}, {"up", "AH P"}};
constexpr const char* kMainGrammar =
    "#JSGF V1.0;\ngrammar main;\npublic <top> = a | b | c | lamb | plum | stop up;\n";
const char* const kNames[] = {"main", "g1", "g2", "_keyword", ""};
// What put-together grammars are made of.
const char* const kTokens[] = {"a",      "b",       "c",   "lamb",   "plum",  "zebra", "(",
                               ")",      "[",       "]",   "|",      "+",     "*",     "<NULL>",
                               "<r1>",   "<r2>",    "{t}", "/2/",    "/0.5/", " ",     "\n",
                               "// c\n", "/* c */", ";",   "<VOID>", "\"a\"", "<g.x>"};

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

class Harness {
 public:
  Harness() {
    phones_ = native::PhoneSet::read(std::filesystem::path(SPEECH_MODEL_DIR) / "mdef");
    check(phones_.has_value(), "the installed model's phones can be read");
  }

  void run(FuzzedDataProvider& data) {
    if (!handle_ || inputs_ >= kInputsPerRecognizer || wordsAdded_ >= kWordsPerRecognizer) {
      remake();
    }
    ++inputs_;
    size_t audio = 0;
    for (int call = 0; call < kMaxCalls && data.remaining_bytes() > 0; ++call) {
      switch (data.ConsumeIntegralInRange(0, 11)) {
        case 0:
          addWord(data.ConsumeRandomLengthString(32), data.ConsumeRandomLengthString(64));
          break;
        case 1:
          addGrammar(name(data), data.ConsumeRandomLengthString(4096));
          break;
        case 2:
          addGrammar(name(data), puttogether(data));
          break;
        case 3: {
          const std::string keyword =
              data.ConsumeBool() ? data.ConsumeRandomLengthString(32) : std::string("hello a");
          setKeyword(handle_, keyword.c_str());
          answer(setSearchKeyword(handle_));
          break;
        }
        case 4: {
          const std::string target = name(data);
          const int32_t switched = changeGrammar(handle_, target.c_str());
          answer(switched);
          if (target == "main") check(switched == 1, "the main grammar can be chosen");
          break;
        }
        case 5: {
          const int32_t started = startListeningMic(handle_);
          // There is always a search: the main grammar.
          check(started == 1, "listening starts");
          listening_ = true;
          break;
        }
        case 6:
          feed(data, audio);
          break;
        case 7:
          takeResults();
          break;
        case 8:
          setThreshold(handle_, data.ConsumeFloatingPoint<double>());
          setVadThreshold(handle_, data.ConsumeFloatingPoint<double>());
          break;
        case 9: {
          const std::string base = name(data);
          setBaseGrammar(handle_, base.c_str());
          break;
        }
        case 10: {
          const uint8_t pcm[4] = {1, 2, 3, 4};
          check(readMicBuffer(handle_, pcm, -data.ConsumeIntegralInRange<int32_t>(1, 1000)) == 0,
                "a negative size is refused");
          check(readMicBuffer(handle_, nullptr, 2) == 0, "no buffer is refused");
          break;
        }
        default: {
          const Word& w = kWords[data.ConsumeIntegralInRange<size_t>(0, std::size(kWords) - 1)];
          addWord(w.word, data.ConsumeBool() ? w.phones : "AA B");
          break;
        }
      }
    }
  }

 private:
  void remake() {
    disposeSR(handle_);
    handle_ = makeSR();
    check(handle_ != nullptr, "a recognizer is made");
    printLog(handle_, 0);
    check(runRecognizerSetup(handle_, SPEECH_MODEL_DIR) == 1, "the installed model loads");
    for (const Word& w : kWords) {
      check(addWordIntoDictionary(handle_, w.word, w.phones) == 1, "the base words are taken");
    }
    check(addGrammarString(handle_, "main", kMainGrammar) == 1, "the main grammar is taken");
    inputs_ = 0;
    wordsAdded_ = 0;
    listening_ = false;
  }

  static void answer(int32_t value) { check(value == 0 || value == 1, "an answer is 0 or 1"); }

  std::string name(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) return data.ConsumeRandomLengthString(16);
    return kNames[data.ConsumeIntegralInRange<size_t>(0, std::size(kNames) - 1)];
  }

  std::string puttogether(FuzzedDataProvider& data) {
    std::string text = "#JSGF V1.0;\ngrammar g;\n";
    for (const char* rule : {"public <top> = ", "<r1> = ", "<r2> = "}) {
      if (rule[0] == '<' && data.ConsumeBool()) continue;
      text += rule;
      const size_t count = data.ConsumeIntegralInRange<size_t>(1, 40);
      for (size_t i = 0; i < count; ++i) {
        text += kTokens[data.ConsumeIntegralInRange<size_t>(0, std::size(kTokens) - 1)];
        text += ' ';
      }
      text += ";\n";
    }
    return text;
  }

  void addWord(const std::string& wordBytes, const std::string& phoneBytes) {
    // What the library sees: up to the first zero byte.
    const std::string word(wordBytes.c_str());
    const std::string phones(phoneBytes.c_str());
    const int32_t added = addWordIntoDictionary(handle_, word.c_str(), phones.c_str());
    answer(added);
    if (added == 0) return;
    ++wordsAdded_;
    check(!word.empty() && std::none_of(word.begin(), word.end(),
                                        [](char c) {
                                          const auto u = static_cast<unsigned char>(c);
                                          return u <= 0x20 || u == 0x7f;
                                        }),
          "a word taken has no blank or control character");
    // Past a "(2)" naming another pronunciation, no byte a grammar reads as an operator.
    std::string_view base = word;
    if (base.back() == ')' && base.rfind('(') != std::string_view::npos) {
      base = base.substr(0, base.rfind('('));
    }
    check(!base.empty() && base.find_first_of(";=|*+<>()[]{}/\\\"") == std::string_view::npos &&
              base.substr(0, 2) != "__",
          "a word taken holds no grammar operator and is not the library's own");
    size_t at = 0;
    size_t count = 0;
    while (at < phones.size()) {
      at = phones.find_first_not_of(" \t", at);
      if (at == std::string::npos) break;
      const size_t end = std::min(phones.find_first_of(" \t", at), phones.size());
      check(phones_->contains(std::string_view(phones).substr(at, end - at)),
            "the phones of a word taken are the model's");
      ++count;
      at = end;
    }
    check(count > 0, "a word taken has phones");
  }

  void addGrammar(const std::string& searchName, const std::string& textBytes) {
    // What the library sees: up to the first zero byte.
    const std::string text(textBytes.c_str());
    std::string error;
    const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(text, error);
    if (grammar) compareWithDecoder(*grammar, text);
    const int32_t added = addGrammarString(handle_, searchName.c_str(), text.c_str());
    answer(added);
    if (added == 1) {
      check(grammar.has_value(), "a grammar taken is one the reader accepts");
      return;
    }
    // Whatever was refused, the grammar before it is still there.
    check(changeGrammar(handle_, "main") == 1, "the main grammar survives a refusal");
  }

  // What the reader accepts (and the library would bound) the decoder library parses too.
  void compareWithDecoder(const JsgfGrammar& grammar, const std::string& text) {
    const JsgfGrammar::Expansion bound = grammar.expansion(
        [](const std::string&) { return uint64_t{4}; }, InputGuard::kMaxGrammarTransitions + 1);
    if (bound.states > InputGuard::kMaxGrammarStates ||
        bound.transitions > InputGuard::kMaxGrammarTransitions ||
        bound.nulls > InputGuard::kMaxGrammarNulls ||
        bound.depth > static_cast<uint64_t>(JsgfGrammar::kMaxDepth)) {
      return;
    }
    const std::optional<speech_recognizer_test::DecoderGraph> graph =
        speech_recognizer_test::buildWithDecoder(grammar.withoutTags(text));
    check(graph.has_value(), "the decoder parses and builds what the reader accepts");
    const std::string expected = "<" + grammar.name() + "." + grammar.publicRule() + ">";
    check(graph->publicRule == expected, "the decoder's public rule is the reader's");
    check(static_cast<uint64_t>(graph->states) <= bound.states,
          "the word graph stays within the bound");
    const std::vector<std::string>& words = grammar.words();
    for (const std::string& word : graph->words) {
      check(std::find(words.begin(), words.end(), word) != words.end(),
            "the decoder's words are the reader's");
    }
  }

  void feed(FuzzedDataProvider& data, size_t& audio) {
    std::vector<uint8_t> bytes;
    if (data.ConsumeBool()) {
      bytes = data.ConsumeBytes<uint8_t>(data.ConsumeIntegralInRange<size_t>(0, 4000));
    } else {
      // A tone, loud or faint, so that the front end hears voice now and then.
      const size_t samples = data.ConsumeIntegralInRange<size_t>(1, 8000);
      const double hertz = data.ConsumeIntegralInRange(50, 4000);
      const double amplitude = data.ConsumeIntegralInRange(0, 32767);
      for (size_t i = 0; i < samples; ++i) {
        const auto sample = static_cast<int16_t>(
            amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / 16000));
        bytes.push_back(static_cast<uint8_t>(sample & 0xff));
        bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xff));
      }
    }
    if (audio + bytes.size() > kMaxAudioBytes) bytes.resize(kMaxAudioBytes - audio);
    audio += bytes.size();
    const int32_t fed = readMicBuffer(handle_, bytes.data(), static_cast<int32_t>(bytes.size()));
    answer(fed);
    if (listening_) check(fed == 1, "audio is taken while listening");
  }

  void takeResults() {
    for (const char* result = getRecognitionResult(handle_); result;
         result = getRecognitionResult(handle_)) {
      const std::string text(result);
      check(!text.empty(), "a result says something");
    }
  }

  void* handle_ = nullptr;
  int inputs_ = 0;
  int wordsAdded_ = 0;
  bool listening_ = false;
  std::optional<native::PhoneSet> phones_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Harness harness;
  FuzzedDataProvider data(bytes, size);
  harness.run(data);
  return 0;
}
