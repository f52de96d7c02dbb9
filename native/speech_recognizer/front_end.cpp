#include "native/speech_recognizer/front_end.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace native {

namespace {

constexpr int kSampleRate = 16000;
// Voice is judged on 200..5000 Hz, where speech stands out of fan and traffic rumble.
constexpr int kLowHz = 200;
constexpr int kHighHz = 5000;
// Noise suppression is engaged only above this noise floor (the preprocessor's mean noise power
// per bin over the voice band; about -53 dBFS of steady noise): on clean speech it blurs the
// weak onsets the decoder needs. Brown noise 30 dB under the words stays below 10 and was heard
// worse left as it is (64 % of one synthesized voice's words, 74 % suppressed).
constexpr double kQuietNoisePower = 3;
// Weighed on synthesized speech in pink and brown noise: -8 dB left the decoder too much of the
// noise; -25 and -35 dB did no better than -15 and blur more of the words' starts.
constexpr int kNoiseSuppressDb = -15;
// Weighed on synthesized speech: 6000 heard one voice's clean words 3 % and its quiet ones 6 %
// better than 8000, the other voices alike.
constexpr float kGainTarget = 6000;
constexpr int kMaxGainDb = 20;
// The voiced frames' signal-to-noise ratio is averaged over about 3 s of voice, and known once
// there are 40 voiced frames.
constexpr double kSnrAveragedFrames = 300;
constexpr double kSnrKnownFrames = 40;
// The noise estimate needs about half a second to settle: until then steady noise looks like
// voice, so those frames are left out of the ratio.
constexpr int kNoiseSettleFrames = 50;

}  // namespace

struct FrontEnd::State {
  State() : preprocess(speex_preprocess_state_init(static_cast<int>(kFrameSamples), kSampleRate)) {
    int on = 1;
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_SET_AGC, &on);
    float target = kGainTarget;
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_SET_AGC_LEVEL, &target);
    int maxGain = kMaxGainDb;
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, &maxGain);
    int suppress = kNoiseSuppressDb;
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    setDenoise(false);
    int bins = 0;
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_GET_PSD_SIZE, &bins);
    power.resize(static_cast<size_t>(std::max(bins, 1)));
    noise.resize(power.size());
    recent.assign(kSmoothFrames * power.size(), 0.0);
    low = power.size() * kLowHz / (kSampleRate / 2);
    high = std::max(low + 1, power.size() * kHighHz / (kSampleRate / 2));
  }
  ~State() { speex_preprocess_state_destroy(preprocess); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void setDenoise(bool enabled) {
    int flag = enabled ? 1 : 0;
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_SET_DENOISE, &flag);
    denoising = enabled;
  }

  // The smoothed ratio of the input's power to the noise estimate over the voice band, in dB.
  double signalToNoiseDb() {
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_GET_PSD, power.data());
    speex_preprocess_ctl(preprocess, SPEEX_PREPROCESS_GET_NOISE_PSD, noise.data());
    const size_t bins = power.size();
    double* slot = recent.data() + next * bins;
    for (size_t i = 0; i < bins; ++i) slot[i] = power[i];
    next = (next + 1) % kSmoothFrames;
    double ratio = 0;
    double noiseSum = 0;
    for (size_t i = low; i < high; ++i) {
      double mean = 0;
      for (size_t f = 0; f < kSmoothFrames; ++f) mean += recent[f * bins + i];
      mean /= kSmoothFrames;
      ratio += mean / (noise[i] + 1.0);
      noiseSum += noise[i];
    }
    noisePower = noiseSum / static_cast<double>(high - low);
    return 10 * std::log10(ratio / static_cast<double>(high - low) + 1e-12);
  }

  // 50 ms: long enough to steady the noise's own flicker, short enough for a 150 ms pause.
  static constexpr size_t kSmoothFrames = 5;

  SpeexPreprocessState* preprocess;
  std::vector<spx_int32_t> power;
  std::vector<spx_int32_t> noise;
  std::vector<double> recent;  // the last frames' power spectra, kSmoothFrames × bins
  size_t next = 0;
  size_t low = 0;
  size_t high = 1;
  double noisePower = 0;
  bool denoising = false;
  int frames = 0;  // seen, up to kNoiseSettleFrames
  double voicedFrames = 0;
  double voicedSnrDb = 0;  // running mean over the voiced frames
};

FrontEnd::FrontEnd() : state_(std::make_unique<State>()) {}

FrontEnd::~FrontEnd() = default;

void FrontEnd::setVadThreshold(double threshold) { threshold_ = threshold; }

void FrontEnd::reset() { state_ = std::make_unique<State>(); }

double FrontEnd::thresholdDb() const {
  return std::clamp(threshold_, kMinThreshold, kMaxThreshold) * kDbPerUnit;
}

bool FrontEnd::process(int16_t* frame) {
  State& s = *state_;
  speex_preprocess_run(s.preprocess, frame);
  const double snrDb = s.signalToNoiseDb();
  const bool voiced = snrDb > thresholdDb();
  if (s.frames < kNoiseSettleFrames) {
    ++s.frames;
  } else if (voiced) {
    s.voicedFrames += 1;
    s.voicedSnrDb += (snrDb - s.voicedSnrDb) / std::min(s.voicedFrames, kSnrAveragedFrames);
  }
  // Decided for the next frame: the preprocessor has just estimated the noise from this one.
  const bool noisy = s.noisePower > kQuietNoisePower;
  if (noisy != s.denoising) s.setDenoise(noisy);
  return voiced;
}

std::optional<double> FrontEnd::voicedSignalToNoiseDb() const {
  if (state_->voicedFrames < kSnrKnownFrames) return std::nullopt;
  return state_->voicedSnrDb;
}

}  // namespace native
