// Damaged acoustic model files, through the C interface: the decoder would end the process on
// them, so set-up must refuse them and the process must go on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "native/speech_recognizer/speech_recognizer.h"

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "model-probe-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

enum class Damage { Empty, Random, Truncated };

const char* name(Damage damage) {
  switch (damage) {
    case Damage::Empty:
      return "empty";
    case Damage::Random:
      return "random";
    case Damage::Truncated:
      return "truncated";
  }
  return "?";
}

void damage(const fs::path& file, Damage how) {
  const auto size = fs::file_size(file);
  if (how == Damage::Truncated) {
    fs::resize_file(file, size / 2);
    return;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (how == Damage::Random) {
    std::mt19937 bytes(static_cast<unsigned>(size));
    for (uintmax_t i = 0; i < size; ++i) out.put(static_cast<char>(bytes() & 0xff));
  }
}

TEST(DamagedModel, EveryDamagedModelFileIsRefusedAndTheProcessGoesOn) {
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  void* handle = makeSR();
  for (const char* file : {"mdef", "means", "variances", "transition_matrices", "sendump"}) {
    for (Damage how : {Damage::Empty, Damage::Random, Damage::Truncated}) {
      const fs::path model = scratch.path() / (std::string(file) + "-" + name(how));
      fs::copy(SPEECH_MODEL_DIR, model);
      damage(model / file, how);
      EXPECT_EQ(runRecognizerSetup(handle, model.c_str()), 0) << name(how) << " " << file;
      // Refused models leave the recognizer without a decoder, not with a broken one.
      EXPECT_EQ(addWordIntoDictionary(handle, "lamb", "L AE M"), 0) << name(how) << " " << file;
    }
  }
  // Still here, and a sound model still loads.
  EXPECT_EQ(runRecognizerSetup(handle, SPEECH_MODEL_DIR), 1);
  EXPECT_EQ(addWordIntoDictionary(handle, "lamb", "L AE M"), 1);
  disposeSR(handle);
}

}  // namespace
