// One offline recognizer: owns a pocketsphinx decoder built from an acoustic model folder, a
// dictionary filled word by word, grammar and keyword searches, and the voice-activity driven
// cutting of the incoming PCM stream into utterances whose results wait in a queue.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/speech_recognizer/decoder_log.h"
#include "native/speech_recognizer/recognizer_log.h"

struct ps_decoder_s;

namespace native {

class Recognizer {
 public:
  explicit Recognizer(DecoderLog& decoderLog);
  ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  void setPrintLog(bool enabled);
  void setSaveLog(bool enabled) { log_.setSaveToFile(enabled); }

  void setKeywordThreshold(double threshold);
  void setVadThreshold(double threshold);
  void setBaseGrammar(std::string_view name);

  bool setup(std::string_view acousticModelDir);
  bool addWord(std::string_view word, std::string_view phones);
  bool addGrammar(std::string_view name, std::string_view jsgf);
  bool setKeyword(std::string_view phrase);

  bool startListening();
  bool feed(const uint8_t* bytes, int32_t byteCount);
  // Next queued result, or null; the text lives until the next call on this object.
  const char* takeResult();

  bool selectGrammar(std::string_view name);
  bool selectKeyword();

  // Fixed name of the keyword search; grammars may not use it.
  static constexpr std::string_view kKeywordSearch = "_keyword";

 private:
  struct DecoderDeleter {
    void operator()(ps_decoder_s* decoder) const;
  };

  void reset();
  bool switchSearch(const std::string& name);
  void applyDefaultSearch();
  bool reselectActive();
  bool installKeyword(const std::string& phrase);
  // Ends a running utterance without a result; resumeUtterance starts one again if listening.
  void suspendUtterance();
  bool resumeUtterance();
  bool processSamples(const int16_t* samples, size_t count);
  void finishUtterance();
  void pushResult(std::string text);
  bool knownGrammar(std::string_view name) const;
  bool decoderComplained(uint64_t errorsBefore) const {
    return decoderLog_.errorCount() != errorsBefore;
  }

  DecoderLog& decoderLog_;
  RecognizerLog log_;
  std::unique_ptr<ps_decoder_s, DecoderDeleter> decoder_;

  std::optional<double> keywordThreshold_;
  std::optional<double> vadThreshold_;
  std::string baseGrammar_;

  std::vector<std::string> grammars_;  // in the order added
  std::string keyword_;
  std::string activeSearch_;
  bool explicitSearch_ = false;  // the application picked a search; stop choosing for it

  bool listening_ = false;
  bool inUtterance_ = false;
  bool inSpeech_ = false;

  std::vector<int16_t> samples_;      // reused conversion buffer; starts with the undecoded rest
  size_t pendingSamples_ = 0;         // samples short of a whole slice, kept for the next buffer
  std::optional<uint8_t> carryByte_;  // low byte of a sample split across two buffers

  std::deque<std::string> results_;
  std::string handedOut_;
};

}  // namespace native
