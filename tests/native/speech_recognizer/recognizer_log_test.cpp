// The library's own log saved to a file in the temp folder.
#include "native/speech_recognizer/recognizer_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/native/speech_recognizer/recognizer_fixture.h"

namespace speech_recognizer_test {
namespace {

// Points the temp folder somewhere private for the lifetime of the object.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::filesystem::path& folder) {
    if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTempFolder() {
    if (previous_) {
      setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

 private:
  std::optional<std::string> previous_;
};

TEST_F(RecognizerTest, SavedLogGoesToTheTempFolder) {
  const ScopedTempFolder temp(synth_.folder());
  ::testing::internal::CaptureStderr();
  saveLogIntoFile(handle_, 1);
  ASSERT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
  saveLogIntoFile(handle_, 0);
  EXPECT_EQ(addWordIntoDictionary(handle_, "lamb", "L AE M"),
            1);  // after switching off: not logged
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  std::ifstream in(synth_.folder() / "SpeechRecognizer.log", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string content = read.str();
  EXPECT_NE(content.find("[SpeechRecognizer] acoustic model loaded"), std::string::npos) << content;
  EXPECT_EQ(content.find("lamb"), std::string::npos) << content;
}

}  // namespace
}  // namespace speech_recognizer_test
