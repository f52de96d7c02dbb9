// The C entry points refuse null text arguments.
#include "native/speech_recognizer/speech_recognizer.h"

#include <gtest/gtest.h>

#include "tests/native/speech_recognizer/recognizer_fixture.h"

namespace speech_recognizer_test {
namespace {

TEST_F(RecognizerTest, NullTextArgumentsAreRefused) {
  // A fatal failure inside setUpCommands ends the test here, so no call below runs on a handle
  // that was not set up.
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  setBaseGrammar(handle_, nullptr);
  setKeyword(handle_, nullptr);
  EXPECT_EQ(runRecognizerSetup(handle_, nullptr), 0);
  // Each pair nulls one text argument at a time and keeps the other valid, so a 0 can only come
  // from the null one.
  EXPECT_EQ(addWordIntoDictionary(handle_, nullptr, "L AE M"), 0);
  EXPECT_EQ(addWordIntoDictionary(handle_, "lamb", nullptr), 0);
  EXPECT_EQ(addGrammarString(handle_, nullptr, kCommandGrammar), 0);
  EXPECT_EQ(addGrammarString(handle_, "main", nullptr), 0);
  EXPECT_EQ(changeGrammar(handle_, nullptr), 0);
  EXPECT_EQ(readMicBuffer(handle_, nullptr, 10), 0);
}

}  // namespace
}  // namespace speech_recognizer_test
