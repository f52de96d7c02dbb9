/*
 * Switches a decoder between two sets of means by rewriting the "_mean" path in its configuration
 * and then applying an identity transform, which makes it read that path again. setup() must
 * succeed first; it records both paths and loads the transform, whose presence is what available()
 * tests. follow() decides from the noise whether a switch is due and leaves the work to use().
 */
#include "native/speech_recognizer/noise_adaptation.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmd_ln.h>

#include <cstdint>
#include <system_error>

namespace native {

NoiseAdaptation::~NoiseAdaptation() { clear(); }

void NoiseAdaptation::clear() {
  if (identity_) ps_mllr_free(identity_);
  identity_ = nullptr;
  modelMeans_.clear();
  adaptedMeans_.clear();
  active_ = false;
}

bool NoiseAdaptation::setup(ps_decoder_s* decoder, const std::filesystem::path& modelDir) {
  clear();
  if (!decoder) return false;
  std::error_code error;
  const std::filesystem::path means = modelDir / kMeansFile;
  const std::filesystem::path identity = modelDir / kIdentityFile;
  if (!std::filesystem::is_regular_file(means, error) ||
      !std::filesystem::is_regular_file(identity, error))
    return false;
  // The decoder reloads its means from the file its configuration names under "_mean".
  const char* own = cmd_ln_str_r(ps_get_config(decoder), "_mean");
  if (!own) return false;
  // Means of another model would not fit this one's mixtures.
  const std::uintmax_t size = std::filesystem::file_size(means, error);
  if (error || size != std::filesystem::file_size(own, error) || error) return false;
  identity_ = ps_mllr_read(identity.string().c_str());
  if (!identity_) return false;
  // Copied, because use() later replaces the configuration's value.
  modelMeans_ = own;
  adaptedMeans_ = means.string();
  return true;
}

bool NoiseAdaptation::follow(ps_decoder_s* decoder, std::optional<double> snrDb) {
  if (!available()) return true;
  // The threshold depends on the current state, so a ratio hovering near one value does not cause
  // repeated reloads: at 10 dB the model's means stay (10 is not below 9.5), and adapted ones stay
  // too (10 is below 10.5). An unknown ratio counts as not heavy.
  const bool heavy = snrDb && *snrDb < (active_ ? kLeaveSnrDb : kEnterSnrDb);
  return heavy == active_ || use(decoder, heavy);
}

bool NoiseAdaptation::use(ps_decoder_s* decoder, bool adapted) {
  if (!available() || !decoder) return false;
  cmd_ln_t* config = ps_get_config(decoder);
  cmd_ln_set_str_extra_r(config, "_mean", (adapted ? adaptedMeans_ : modelMeans_).c_str());
  // The decoder keeps the reference it is given.
  if (!ps_update_mllr(decoder, ps_mllr_retain(identity_))) {
    // active_ has not changed yet, so this names the means in use before the attempt.
    cmd_ln_set_str_extra_r(config, "_mean", (active_ ? adaptedMeans_ : modelMeans_).c_str());
    return false;
  }
  active_ = adapted;
  return true;
}

}  // namespace native
