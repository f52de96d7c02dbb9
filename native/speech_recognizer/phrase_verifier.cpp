/*
 * Scores how well a known word sequence fits a stretch of audio. setup() makes the decoder and
 * addWord() fills its dictionary; wordFit() then builds a straight chain of the words, decodes the
 * audio against it as one utterance, and averages the acoustic scores of the word segments on the
 * best path. Each call to wordFit() installs its chain under the same search name, replacing the
 * one before.
 */
#include "native/speech_recognizer/phrase_verifier.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>

namespace native {
namespace {

constexpr const char* kSearch = "phrase";
constexpr size_t kFrameSamples = 160;

struct FsgDeleter {
  void operator()(fsg_model_t* fsg) const { fsg_model_free(fsg); }
};

}  // namespace

void PhraseVerifier::DecoderDeleter::operator()(ps_decoder_s* decoder) const { ps_free(decoder); }

PhraseVerifier::PhraseVerifier() = default;
PhraseVerifier::~PhraseVerifier() = default;

void PhraseVerifier::clear() { decoder_.reset(); }

bool PhraseVerifier::setup(cmd_ln_s* config) {
  decoder_.reset();
  if (!config) return false;
  // Set before ps_init, which builds the decoder from these settings.
  cmd_ln_set_boolean_r(config, "-compallsen", TRUE);
  decoder_.reset(ps_init(config));
  return decoder_ != nullptr;
}

bool PhraseVerifier::addWord(const std::string& entry, const std::string& phones) {
  if (!decoder_) return false;
  // FALSE skips updating the current search; wordFit() sets up a fresh one for its words anyway.
  return ps_add_word(decoder_.get(), entry.c_str(), phones.c_str(), FALSE) >= 0;
}

std::optional<double> PhraseVerifier::wordFit(const std::vector<std::string>& words,
                                              const int16_t* samples, size_t frameCount,
                                              const std::vector<float>& cepstralMean) {
  if (!decoder_ || words.empty() || frameCount == 0) return std::nullopt;
  ps_decoder_t* decoder = decoder_.get();
  const auto languageWeight = static_cast<float>(cmd_ln_float_r(ps_get_config(decoder), "-lw"));
  // A chain needs one state more than it has words: three words run through states 0 to 3.
  const auto states = static_cast<int32>(words.size() + 1);
  std::unique_ptr<fsg_model_t, FsgDeleter> chain(
      fsg_model_init(kSearch, ps_get_logmath(decoder), languageWeight, states));
  if (!chain) return std::nullopt;
  chain->start_state = 0;
  chain->final_state = states - 1;
  for (size_t i = 0; i < words.size(); ++i) {
    const int32 wid = fsg_model_word_add(chain.get(), words[i].c_str());
    fsg_model_trans_add(chain.get(), static_cast<int32>(i), static_cast<int32>(i + 1), 0, wid);
  }
  if (ps_set_fsg(decoder, kSearch, chain.get()) < 0 || ps_set_search(decoder, kSearch) < 0)
    return std::nullopt;

  cmn_t* cmn = ps_get_feat(decoder)->cmn_struct;
  // The size must match because cmn_live_set reads veclen values; an empty or mismatched mean
  // leaves the decoder's own in place.
  if (cmn && cepstralMean.size() == static_cast<size_t>(cmn->veclen))
    cmn_live_set(cmn, cepstralMean.data());
  if (ps_start_utt(decoder) < 0) return std::nullopt;
  const bool decoded =
      ps_process_raw(decoder, samples, frameCount * kFrameSamples, FALSE, FALSE) >= 0;
  // Ended even when decoding failed, so the next call can start an utterance.
  ps_end_utt(decoder);
  if (!decoded) return std::nullopt;

  int64_t acoustic = 0;
  int frames = 0;
  size_t matched = 0;
  for (ps_seg_t* segment = ps_seg_iter(decoder); segment; segment = ps_seg_next(segment)) {
    int first = 0;
    int last = 0;
    ps_seg_frames(segment, &first, &last);
    // Continues rather than breaks once all words are found: the iterator is freed when
    // ps_seg_next reaches the end.
    if (matched == words.size() || last < first) continue;
    const std::string_view word = ps_seg_word(segment);
    // Words are matched in order, so silence and noise segments fall through here and add neither
    // score nor frames.
    const std::string& wanted = words[matched];
    // "word(2)" is an alternate pronunciation of "word".
    if (word != wanted && word.substr(0, wanted.size() + 1) != wanted + "(") continue;
    ++matched;
    int32 score = 0;
    int32 language = 0;
    int32 backoff = 0;
    ps_seg_prob(segment, &score, &language, &backoff);
    acoustic += score;
    // Both ends are inclusive: frames 10 to 14 are 5.
    frames += last - first + 1;
  }
  // A path that stops short of the last word gives no score, and the frame check keeps the
  // division from having a zero divisor.
  if (matched != words.size() || frames == 0) return std::nullopt;
  // Weighted by length: -300 over 10 frames and -900 over 30 give -1200 / 40 = -30.
  return static_cast<double>(acoustic) / frames;
}

}  // namespace native
