// The library's own log saved to a file in the temp folder.
#include "native/speech_recognizer/recognizer_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/native/speech_recognizer/recognizer_fixture.h"
#include "tests/support/scoped_env.h"

namespace speech_recognizer_test {
namespace {

TEST_F(RecognizerTest, SavedLogGoesToTheTempFolder) {
  const test_support::ScopedEnv temp("TMPDIR", synth_.folder().string());  // a private temp folder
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
