#include "native/speech_recognizer/cepstral_mean.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace native {
namespace {

static_assert(std::is_same_v<mfcc_t, float>, "the decoder's cepstra are floating point");

constexpr size_t kFrameSamples = 160;
// The feature extractor may hand out two frames for one when its window fills.
constexpr int kMaxFramesOut = 4;
// About a second of each: quick to follow a new voice or room, steady over a word.
constexpr double kFramesAveraged = 100;
// Weighed on synthesized speech, clean and in noise: the share of quiet frames in the mean.
constexpr double kQuietShare = 0.15;
// The choice between the voice's mean and the model's follows about this many phrases. Weighing
// aligns a phrase twice with every senone scored, so only the first kWeighedFirst phrases are
// weighed, up to kWeighedUnsure while the choice is within kUnsure of changing, and then only
// every kWeighEvery-th phrase, to follow a new voice or room.
constexpr double kPhrasesAveraged = 8;
constexpr int kWeighedFirst = 4;
constexpr int kWeighedUnsure = 8;
constexpr double kUnsure = 2;
constexpr int kWeighEvery = 20;
// A single phrase says little: its advantage counts up to this much (acoustic score per frame),
// and the model's mean is taken only when it fits better by this much on average. Weighed on
// synthesized speech in steady noise, where phrases differ by up to 20 either way: a bound of 6
// held the clear ones down to the level of the unsure, and a voice whose words fit the model's
// mean better lost 8 % of them in pink noise 30 dB under them and 9 % at 20 dB.
constexpr double kMaxAdvantage = 20;
// With phrases counted in full, 2.5 still left that voice its own mean too often in steady
// noise (1.5 hears 91 % of its words in pink noise 30 dB under them, not 85 %, and 78 % in brown
// at 20 dB, not 73 %); 0 gave the other voice the model's mean in clean speech, and 1 lost a
// word of a long chant of one voice.
constexpr double kModelMeanAdvantage = 1.5;
// Under heavy steady noise (the voice less than kNoisySnrDb above it; pink noise 20 dB under the
// words measures about 13 dB here, brown 20 dB about 18) the phrases' advantages scatter widely
// and the voice's own mean, made of noisy frames, says less: the model's mean is taken unless the
// voice's fits better by more than -kNoisyModelMeanAdvantage. A synthesized voice whose words fit
// the model's mean better hears 82 % of them in pink noise 20 dB under them, not 75 %, and the
// other voice 50 % at 10 dB, not 46 %; a margin of -0.75 cost that other voice 12 % at 20 dB, and
// 0 lost its gain at 10 dB.
constexpr double kNoisySnrDb = 16;
constexpr double kNoisyModelMeanAdvantage = -0.5;
// There, too, a phrase that fits the voice's own mean better counts as at most this much: single
// phrases favoured it by up to 18, which held that first voice at 82 % in pink noise 20 dB under
// its words (84 % with this bound; 6 and 8 cost it 3 % at 10 dB).
constexpr double kNoisyMaxOwnAdvantage = 10;
// Weighing starts once the voice's mean has heard about three words: a phrase aligned under a
// mean made mostly of that phrase fits it better than any other mean could, so the first word
// made the voice's own mean look right. In steady noise (which the model's mean knows nothing
// of) that one phrase outweighed the rest and cost a synthesized voice whose words fit the
// model's mean better 7 % of its words in pink noise 30 dB under them and 6 % in brown; 80
// frames were too few, 150 too many for quiet speech.
constexpr double kWeighedVoicedFrames = 120;

}  // namespace

void CepstralMean::Running::add(const float* cepstrum) {
  frames += 1;
  const double step = 1.0 / std::min(frames, kFramesAveraged);
  for (size_t i = 0; i < mean.size(); ++i) mean[i] += (cepstrum[i] - mean[i]) * step;
}

CepstralMean::CepstralMean() = default;

CepstralMean::~CepstralMean() { clear(); }

void CepstralMean::clear() {
  if (cepstra_) ckd_free_2d(cepstra_);
  cepstra_ = nullptr;
  if (fe_) fe_free(fe_);
  fe_ = nullptr;
  length_ = 0;
  voice_ = {};
  quiet_ = {};
  modelMean_.clear();
  modelAdvantage_ = 0;
  signalToNoiseDb_ = 100;
  weighed_ = 0;
  sinceWeighed_ = 0;
}

bool CepstralMean::setup(cmd_ln_s* decoderConfig) {
  clear();
  if (!decoderConfig) return false;
  fe_ = fe_init_auto_r(decoderConfig);
  if (!fe_) return false;
  length_ = fe_get_output_size(fe_);
  if (length_ <= 0) {
    clear();
    return false;
  }
  cepstra_ = static_cast<float**>(
      ckd_calloc_2d(kMaxFramesOut, static_cast<size_t>(length_), sizeof(mfcc_t)));
  voice_.mean.assign(static_cast<size_t>(length_), 0.0);
  quiet_.mean.assign(static_cast<size_t>(length_), 0.0);
  fe_start_utt(fe_);
  return true;
}

void CepstralMean::push(const int16_t* frame, bool voiced) {
  if (!fe_) return;
  const int16* samples = frame;
  size_t count = kFrameSamples;
  int32 frames = kMaxFramesOut;
  if (fe_process_frames(fe_, &samples, &count, cepstra_, &frames, nullptr) < 0) return;
  for (int32 f = 0; f < frames; ++f) (voiced ? voice_ : quiet_).add(cepstra_[f]);
}

bool CepstralMean::ready() const { return voice_.frames >= kReadyVoicedFrames; }

bool CepstralMean::estimate(std::vector<float>& mean) const {
  if (!ready()) return false;
  if (modelAdvantage_ > neededAdvantage() && modelMean_.size() == static_cast<size_t>(length_)) {
    mean = modelMean_;
  } else {
    ownMean(mean);
  }
  return true;
}

bool CepstralMean::inHeavyNoise() const { return signalToNoiseDb_ < kNoisySnrDb; }

double CepstralMean::neededAdvantage() const {
  return inHeavyNoise() ? kNoisyModelMeanAdvantage : kModelMeanAdvantage;
}

void CepstralMean::ownMean(std::vector<float>& mean) const {
  const double quietShare = quiet_.frames > 0 ? kQuietShare : 0.0;
  mean.resize(static_cast<size_t>(length_));
  for (size_t i = 0; i < mean.size(); ++i)
    mean[i] = static_cast<float>((1 - quietShare) * voice_.mean[i] + quietShare * quiet_.mean[i]);
}

void CepstralMean::applyTo(ps_decoder_s* decoder) {
  if (!decoder) return;
  cmn_t* cmn = ps_get_feat(decoder)->cmn_struct;
  if (!cmn || cmn->veclen != length_ || !estimate(mixed_)) return;
  cmn_live_set(cmn, mixed_.data());
}

void CepstralMean::keepModelMean(ps_decoder_s* decoder) {
  modelMean_.clear();
  if (!decoder) return;
  cmn_t* cmn = ps_get_feat(decoder)->cmn_struct;
  if (!cmn || cmn->veclen != length_) return;
  modelMean_.resize(static_cast<size_t>(length_));
  cmn_live_get(cmn, modelMean_.data());
}

bool CepstralMean::candidates(std::vector<float>& own, std::vector<float>& model) const {
  if (!ready() || modelMean_.size() != static_cast<size_t>(length_)) return false;
  ownMean(own);
  model = modelMean_;
  return true;
}

void CepstralMean::weigh(double modelAdvantage) {
  weighed_ += 1;
  sinceWeighed_ = 0;
  const double step = 1.0 / std::min<double>(weighed_, kPhrasesAveraged);
  const double ownBound = inHeavyNoise() ? kNoisyMaxOwnAdvantage : kMaxAdvantage;
  modelAdvantage_ +=
      (std::clamp(modelAdvantage, -ownBound, kMaxAdvantage) - modelAdvantage_) * step;
}

bool CepstralMean::takeTurnToWeigh() {
  if (!ready() || modelMean_.empty() || voice_.frames < kWeighedVoicedFrames) return false;
  if (weighed_ < kWeighedFirst) return true;
  if (weighed_ < kWeighedUnsure && std::abs(modelAdvantage_ - neededAdvantage()) < kUnsure)
    return true;
  return ++sinceWeighed_ >= kWeighEvery;
}

}  // namespace native
