#include "native/speech_recognizer/cepstral_mean.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>

#include <algorithm>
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
  const double quietShare = quiet_.frames > 0 ? kQuietShare : 0.0;
  mean.resize(static_cast<size_t>(length_));
  for (size_t i = 0; i < mean.size(); ++i)
    mean[i] = static_cast<float>((1 - quietShare) * voice_.mean[i] + quietShare * quiet_.mean[i]);
  return true;
}

void CepstralMean::applyTo(ps_decoder_s* decoder) {
  if (!decoder) return;
  cmn_t* cmn = ps_get_feat(decoder)->cmn_struct;
  if (!cmn || cmn->veclen != length_ || !estimate(mixed_)) return;
  cmn_live_set(cmn, mixed_.data());
}

}  // namespace native
