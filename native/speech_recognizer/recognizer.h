// One offline recognizer: owns a pocketsphinx decoder built from an acoustic model folder, a
// dictionary filled word by word, grammar and keyword searches, the front end that cleans the
// incoming PCM and finds voice in it, the cepstral mean it gives the decoder, and the cutting of
// the stream into utterances whose phrases are handed out as soon as they have settled, unless
// they fit the audio too poorly to be what was said; results wait in a queue. In heavy noise the
// decoder hears with the model's means adapted to it, where the model folder has them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "native/speech_recognizer/cepstral_mean.h"
#include "native/speech_recognizer/decoder_log.h"
#include "native/speech_recognizer/front_end.h"
#include "native/speech_recognizer/noise_adaptation.h"
#include "native/speech_recognizer/phrase_loop.h"
#include "native/speech_recognizer/phrase_verifier.h"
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
  bool addPauseWord(const std::string& dir);
  bool switchSearch(const std::string& name);
  void applyDefaultSearch();
  bool reselectActive();
  bool installKeyword(const std::string& phrase);
  // Ends a running utterance without a result; the next voice starts a new one.
  void suspendUtterance();
  bool processFrame(int16_t* frame);
  bool startUtterance(size_t replayFrames);
  bool decodeFrame(const int16_t* frame, bool voiced);
  // Share of the utterance's frames `first` to `last` that carried voice.
  double voicedShare(int first, int last) const;
  // Hands out the phrases of the best path so far that have settled (all of them when final);
  // true when it handed out or dropped one.
  bool takePhrases(bool final);
  void finishUtterance();
  struct Quiet {
    int first = 0;  // utterance frames; none: last < first
    int last = -1;
    double fit = 0;          // acoustic score per frame
    double voicedShare = 0;  // of its frames that carried voice
  };
  // What a quiet stretch next to a phrase takes off the phrase's fit.
  static double quietMisfit(const Quiet& quiet);
  // The acoustic score per frame of the words of the phrase from utterance frame `start` to
  // `end`, aligned again by the verifier with the quiet around them; null when that cannot be
  // done (the audio is no longer kept, say).
  std::optional<double> checkedWordFit(const std::string& text, int start, int end,
                                       const Quiet& before, const Quiet& after);
  // Copies the phrase's audio, with at most `quietFrames` of the quiet on either side, into
  // checkSamples_; its frame count, or 0 when the audio is no longer kept.
  size_t phraseAudio(int start, int end, const Quiet& before, const Quiet& after, int quietFrames);
  // Aligns the heard phrase under the voice's own cepstral mean and under the model's and tells
  // the estimate which fitted better.
  void weighMeans(const std::string& text, int start, int end, const Quiet& before,
                  const Quiet& after);
  // Ends the utterance at the last handed-out phrase and goes on from there in a new one.
  bool restartUtterance();
  void pushResult(std::string text);
  bool knownGrammar(std::string_view name) const;
  bool decoderComplained(uint64_t errorsBefore) const {
    return decoderLog_.errorCount() != errorsBefore;
  }

  // The last frames seen, cleaned, and whether each carried voice: the lead-in of an utterance
  // and the replay after a restart.
  class FrameHistory {
   public:
    explicit FrameHistory(size_t capacity)
        : samples_(capacity * FrontEnd::kFrameSamples), voiced_(capacity), capacity_(capacity) {}
    void push(const int16_t* frame, bool voiced);
    // Frame `index` (counted from the first one ever pushed); it must be one of the last
    // `capacity`.
    const int16_t* frame(uint64_t index) const;
    bool voiced(uint64_t index) const { return voiced_[static_cast<size_t>(index % capacity_)]; }
    uint64_t count() const { return count_; }
    size_t capacity() const { return capacity_; }
    void clear() { count_ = 0; }

   private:
    std::vector<int16_t> samples_;
    std::vector<bool> voiced_;
    size_t capacity_;
    uint64_t count_ = 0;
  };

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

  std::string pauseWord_;  // dictionary word of the pause that closes each phrase
  PhraseVerifier verifier_;
  std::vector<int16_t> checkSamples_;  // reused by checkedWordFit
  std::vector<std::string> checkWords_;
  std::vector<float> checkMean_;
  std::vector<float> modelMean_;                     // reused by weighMeans
  std::vector<std::set<std::string>> grammarWords_;  // per grammar, in the order of grammars_

  bool listening_ = false;
  bool inUtterance_ = false;
  FrontEnd frontEnd_;
  CepstralMean cepstralMean_;
  NoiseAdaptation noiseAdaptation_;
  FrameHistory history_;
  int voicedRun_ = 0;            // voiced frames in a row, outside an utterance
  int quietRun_ = 0;             // frames without voice in a row, inside one
  uint64_t utteranceStart_ = 0;  // history index of the utterance's first frame
  int sinceCheck_ = 0;           // frames decoded since the phrases were last looked at
  int takenUpTo_ = -1;  // utterance frame where the last handed-out (or dropped) phrase ended
  std::vector<bool> utteranceVoiced_;  // per decoded frame of the utterance

  struct Segment {
    const char* word;  // owned by the decoder's dictionary
    int first;
    int last;
    int32_t acoustic;
  };
  std::vector<Segment> segments_;  // reused by takePhrases

  std::vector<int16_t> samples_;      // reused conversion buffer; starts with the undecoded rest
  size_t pendingSamples_ = 0;         // samples short of a whole frame, kept for the next buffer
  std::optional<uint8_t> carryByte_;  // low byte of a sample split across two buffers

  std::deque<std::string> results_;
  std::string handedOut_;
};

}  // namespace native
