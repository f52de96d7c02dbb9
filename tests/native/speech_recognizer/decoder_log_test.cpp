// The decoder library's diagnostics stay off stderr unless printing is switched on.
#include "native/speech_recognizer/decoder_log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/native/speech_recognizer/recognizer_fixture.h"

namespace speech_recognizer_test {
namespace {

TEST_F(RecognizerTest, DecoderStaysQuietUnlessLogIsPrinted) {
  ::testing::internal::CaptureStderr();
  // The first capture starts before the setup, so model loading, listening, recognition and a
  // refused grammar must all pass without a line on stderr.
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(hear({"lamb"}), Results{"lamb"});
  ASSERT_EQ(addGrammarString(handle_, "broken", jsgf("zebra").c_str()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  // Printing goes on before a second setup of the same handle, since loading the model is what
  // writes the lines looked for below.
  printLog(handle_, 1);
  ASSERT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
  printLog(handle_, 0);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("[SpeechRecognizer] acoustic model loaded"), std::string::npos);
  EXPECT_NE(printed.find("INFO:"), std::string::npos);  // the decoder's own lines
}

}  // namespace
}  // namespace speech_recognizer_test
