// The audio front end on steady noise and on a voice-like sound in it: the noise is found to be
// no voice and, once it is loud enough to matter, not raised by the gain; a sound well above it
// is voice, one under it is not; how far the voice stands above the noise is measured.
#include "native/speech_recognizer/front_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using native::FrontEnd;
constexpr size_t kFrame = FrontEnd::kFrameSamples;
constexpr double kPi = 3.14159265358979323846;

// Repeatable white noise of the given RMS, frame by frame.
class Noise {
 public:
  explicit Noise(double rms) : scale_(rms * std::sqrt(3.0)) {}
  double next() {
    state_ = state_ * 1103515245u + 12345u;
    return scale_ * (static_cast<double>((state_ >> 8) & 0xFFFF) / 32768.0 - 1.0);
  }

 private:
  double scale_;
  uint32_t state_ = 7;
};

// A vowel-like buzz: a 150 Hz fundamental with harmonics up to 3 kHz, of the given RMS.
double buzz(size_t n, double rms) {
  double sum = 0;
  for (int h = 1; h * 150 <= 3000; ++h) sum += std::sin(2 * kPi * 150 * h * n / 16000.0) / h;
  return sum * rms / 0.9;  // the harmonics' RMS is about 0.9
}

int16_t clip(double v) {
  return static_cast<int16_t>(std::lround(std::fmax(-32768, std::fmin(32767, v))));
}

struct Heard {
  int voicedFrames = 0;
  double inputPower = 0;
  double outputPower = 0;
};

// `seconds` of noise, with the buzz over the last `buzzFrames` frames; the counts and powers
// are over those last frames (or the last half second without a buzz).
Heard feed(FrontEnd& frontEnd, double noiseRms, double seconds, double buzzRms, int buzzFrames) {
  Noise noise(noiseRms);
  const int frames = static_cast<int>(seconds * 100);
  const int counted = buzzFrames > 0 ? buzzFrames : 50;
  Heard run;
  std::vector<int16_t> frame(kFrame);
  size_t sample = 0;
  for (int f = 0; f < frames; ++f) {
    const bool buzzing = f >= frames - buzzFrames;
    for (int16_t& s : frame) s = clip(noise.next() + (buzzing ? buzz(sample++, buzzRms) : 0));
    double in = 0;
    for (int16_t s : frame) in += static_cast<double>(s) * s;
    const bool voiced = frontEnd.process(frame.data());
    if (f < frames - counted) continue;
    double out = 0;
    for (int16_t s : frame) out += static_cast<double>(s) * s;
    run.voicedFrames += voiced ? 1 : 0;
    run.inputPower += in;
    run.outputPower += out;
  }
  return run;
}

double db(double ratio) { return 10 * std::log10(ratio); }

TEST(FrontEndTest, SteadyNoiseIsNoVoiceAndIsNotMadeLouder) {
  // From about -53 dBFS (a fan, traffic) up the noise is suppressed, so the automatic gain
  // cannot raise it; below, a quiet room's noise is left to the gain.
  for (const double rms : {70.0, 200.0, 1000.0}) {
    SCOPED_TRACE(rms);
    FrontEnd frontEnd;
    const Heard heard = feed(frontEnd, rms, 3.0, 0, 0);
    EXPECT_EQ(heard.voicedFrames, 0);
    EXPECT_LE(db(heard.outputPower / heard.inputPower), 1.0);
  }
}

TEST(FrontEndTest, ASoundWellAboveTheNoiseIsVoiceAndOneUnderItIsNot) {
  struct Case {
    double buzzOverNoiseDb;
    bool voice;
  };
  const Case cases[] = {{10, true}, {-10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buzzOverNoiseDb);
    FrontEnd frontEnd;
    const double noiseRms = 300;
    const Heard run =
        feed(frontEnd, noiseRms, 3.0, noiseRms * std::pow(10, c.buzzOverNoiseDb / 20), 30);
    if (c.voice) {
      EXPECT_GE(run.voicedFrames, 25);
    } else {
      EXPECT_LE(run.voicedFrames, 3);
    }
  }
}

TEST(FrontEndTest, TheVoicesStandAboveTheNoiseIsMeasuredOnceAWordIsHeard) {
  const double noiseRms = 300;
  FrontEnd quiet;
  feed(quiet, noiseRms, 3.0, 0, 0);
  EXPECT_FALSE(quiet.voicedSignalToNoiseDb());

  FrontEnd loud;
  feed(loud, noiseRms, 3.0, noiseRms * std::pow(10, 25 / 20.0), 80);
  FrontEnd faint;
  feed(faint, noiseRms, 3.0, noiseRms * std::pow(10, 10 / 20.0), 80);
  ASSERT_TRUE(loud.voicedSignalToNoiseDb());
  ASSERT_TRUE(faint.voicedSignalToNoiseDb());
  EXPECT_GT(*faint.voicedSignalToNoiseDb(), faint.thresholdDb());
  EXPECT_GT(*loud.voicedSignalToNoiseDb(), *faint.voicedSignalToNoiseDb() + 8);

  loud.reset();
  EXPECT_FALSE(loud.voicedSignalToNoiseDb());
}

}  // namespace
