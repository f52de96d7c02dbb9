// The cepstral mean the decoder subtracts from every frame, estimated from the voice itself. The
// decoder's own running mean is taken over whatever it was fed, so it sinks towards the pauses
// when words are short and the pauses between them long (and is only brought up to date when an
// utterance ends cleanly); the acoustic model wants the mean of speech with a little silence, as
// in the utterances it was trained on. This computes the decoder's cepstra alongside it, keeps a
// running mean of the voiced frames and one of the quiet frames, and hands the decoder their mix.
// Some voices are heard better with the model's own initial mean than with their own: which of
// the two the decoder gets follows how well the phrases heard so far fit the model under each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct cmd_ln_s;
struct fe_s;
struct ps_decoder_s;

namespace native {

class CepstralMean {
 public:
  CepstralMean();
  ~CepstralMean();
  CepstralMean(const CepstralMean&) = delete;
  CepstralMean& operator=(const CepstralMean&) = delete;

  // Cepstra with the decoder's own feature settings; false if they cannot be computed.
  bool setup(cmd_ln_s* decoderConfig);
  // Forgets the settings and all it has heard.
  void clear();

  // One 10 ms frame of 16 kHz PCM as the decoder will see it, and whether it carries voice.
  void push(const int16_t* frame, bool voiced);
  // A word's worth of voice has been heard. The mean of less (of the first word alone, say) is
  // the mean of a few sounds, worse than the model's initial mean.
  bool ready() const;
  // Gives the decoder the estimate as its cepstral mean once it is ready; before, the decoder
  // keeps its own.
  void applyTo(ps_decoder_s* decoder);
  // The estimate, the voice's own or the model's; false (and `mean` untouched) before it is
  // ready.
  bool estimate(std::vector<float>& mean) const;

  // Keeps the decoder's initial mean, the one the model comes with.
  void keepModelMean(ps_decoder_s* decoder);
  // Both candidates, the voice's own mix and the model's mean; false before the voice's is ready
  // or without the model's.
  bool candidates(std::vector<float>& own, std::vector<float>& model) const;
  // How much better (acoustic score per frame) a phrase fitted under the model's mean than under
  // the voice's own; the estimate follows the running mean of these.
  void weigh(double modelAdvantage);
  // How far the voice stands above the noise (dB), as the front end measures it; in heavy noise
  // the model's mean is taken on a smaller advantage.
  void setSignalToNoise(double db) { signalToNoiseDb_ = db; }
  // Asked for every phrase heard: true when this one should be weighed, each at first (once
  // there is more voice than the phrase itself behind the mean), then now and then to follow a
  // new voice or room.
  bool takeTurnToWeigh();

  static constexpr double kReadyVoicedFrames = 40;

 private:
  struct Running {
    std::vector<double> mean;
    double frames = 0;
    void add(const float* cepstrum);
  };

  // How much better the model's mean must fit for the estimate to be it.
  double neededAdvantage() const;
  // The voice stands less than kNoisySnrDb above steady noise.
  bool inHeavyNoise() const;
  // The mix of the voiced and the quiet frames' means.
  void ownMean(std::vector<float>& mean) const;

  fe_s* fe_ = nullptr;
  float** cepstra_ = nullptr;  // a few frames of output, as the feature extractor wants it
  int length_ = 0;
  Running voice_;
  Running quiet_;
  std::vector<float> modelMean_;
  double modelAdvantage_ = 0;  // running mean over the phrases weighed
  double signalToNoiseDb_ = 100;
  int weighed_ = 0;
  int sinceWeighed_ = 0;      // phrases not weighed since the last one that was
  std::vector<float> mixed_;  // reused by applyTo
};

}  // namespace native
