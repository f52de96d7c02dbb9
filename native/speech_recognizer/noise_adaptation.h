// The acoustic model's Gaussian means adapted to speech in heavy steady noise as the front end
// leaves it (estimated offline from other voices mixed with pink, brown and white noise; see
// tools/speech_adaptation). The decoder hears with them while the voiced frames stand little
// above the noise, and with the model's own means otherwise: in lighter noise and clean speech
// the adapted means, which lean towards the voices they were estimated from, cost more words
// than they win. The means are swapped by having the decoder reload them through its speaker
// transform (an identity one), between utterances only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct ps_decoder_s;
struct ps_mllr_s;

namespace native {

class NoiseAdaptation {
 public:
  // Files of the model folder: the adapted means, and the identity transform that reloads them.
  static constexpr const char* kMeansFile = "noise_means";
  static constexpr const char* kIdentityFile = "identity_mllr";
  // The voiced frames' signal-to-noise ratio as the front end measures it (dB): the adapted
  // means are taken below kEnterSnrDb and given up again at kLeaveSnrDb. Pink noise 10 dB under
  // synthesized words measures about 7 here (with the adapted means a male voice hears 65 % of
  // the chakra words, not 53 %), brown noise 10 dB under them about 12 and pink 20 dB about 13,
  // where the model's own means hear more (pink 20 dB: 84 % of a female voice's words, not 60 %).
  static constexpr double kEnterSnrDb = 9.5;
  static constexpr double kLeaveSnrDb = 10.5;

  NoiseAdaptation() = default;
  ~NoiseAdaptation();
  NoiseAdaptation(const NoiseAdaptation&) = delete;
  NoiseAdaptation& operator=(const NoiseAdaptation&) = delete;

  // Finds the adaptation in the model folder; false (and none used) when it has none or it
  // cannot be read. The decoder must have been made from that folder.
  bool setup(ps_decoder_s* decoder, const std::filesystem::path& modelDir);
  void clear();
  bool available() const { return identity_ != nullptr; }
  bool active() const { return active_; }

  // Called before each utterance with the voice's signal-to-noise ratio (null while unknown):
  // switches the decoder's means when the noise calls for the other ones. False when a switch
  // failed; the decoder then keeps the means it had.
  bool follow(ps_decoder_s* decoder, std::optional<double> snrDb);
  // Switches the decoder's means to the adapted ones or back.
  bool use(ps_decoder_s* decoder, bool adapted);

 private:
  std::string modelMeans_;
  std::string adaptedMeans_;
  ps_mllr_s* identity_ = nullptr;
  bool active_ = false;
};

}  // namespace native
