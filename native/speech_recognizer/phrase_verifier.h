// Second look at a phrase the grammar search is unsure of: a decoder of its own aligns the
// phrase's words to the same stretch of audio while scoring every senone of the model in every
// frame, so the words' acoustic score is measured against the best the model can say about each
// frame, whatever was spoken. The grammar decoder scores only the senones its search keeps
// alive, so its scores say little about speech the grammar lacks; scoring them all costs twice
// the decoding, which is why only doubtful phrases are looked at again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct cmd_ln_s;
struct ps_decoder_s;

namespace native {

class PhraseVerifier {
 public:
  PhraseVerifier();
  ~PhraseVerifier();
  PhraseVerifier(const PhraseVerifier&) = delete;
  PhraseVerifier& operator=(const PhraseVerifier&) = delete;

  // A decoder over the model of `config` (changed here: every senone is scored). False when it
  // cannot be made.
  bool setup(cmd_ln_s* config);
  void clear();
  bool ready() const { return decoder_ != nullptr; }
  // Mirrors a word of the grammar decoder's dictionary (alternates as "word(2)").
  bool addWord(const std::string& entry, const std::string& phones);

  // Aligns `words` (dictionary words, silence and noise allowed around and between them) to
  // `frameCount` 10 ms frames of 16 kHz PCM, with the given cepstral mean (empty: the
  // decoder's own), and gives the acoustic score per frame of the words. Null when they cannot
  // be aligned.
  std::optional<double> wordFit(const std::vector<std::string>& words, const int16_t* samples,
                                size_t frameCount, const std::vector<float>& cepstralMean);

 private:
  struct DecoderDeleter {
    void operator()(ps_decoder_s* decoder) const;
  };
  std::unique_ptr<ps_decoder_s, DecoderDeleter> decoder_;
};

}  // namespace native
