// The handles of the C interface: null, disposed and never issued ones are refused.
#include "native/speech_recognizer/handle_registry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/native/speech_recognizer/recognizer_fixture.h"

namespace speech_recognizer_test {
namespace {

TEST(SpeechRecognizerHandles, NullDisposedAndUnknownHandlesAreRefused) {
  void* disposed = makeSR();
  ASSERT_NE(disposed, nullptr);
  disposeSR(disposed);
  // Disposing twice must be harmless: the second call gets a handle already given up.
  disposeSR(disposed);
  void* neverIssued = reinterpret_cast<void*>(uintptr_t{0xdead0000});
  const uint8_t pcm[4] = {1, 0, 2, 0};

  // Calls with a result must answer 0 or null for all three handles; those without one need only
  // return. Disposing comes last in the round and must be tolerated too.
  for (void* handle : {static_cast<void*>(nullptr), disposed, neverIssued}) {
    printLog(handle, 1);
    saveLogIntoFile(handle, 1);
    setThreshold(handle, 1e-20);
    setVadThreshold(handle, 4.0);
    setBaseGrammar(handle, "main");
    setKeyword(handle, "lamb");
    EXPECT_EQ(runRecognizerSetup(handle, kModelDir), 0);
    EXPECT_EQ(addWordIntoDictionary(handle, "lamb", "L AE M"), 0);
    EXPECT_EQ(addGrammarString(handle, "main", kCommandGrammar), 0);
    EXPECT_EQ(startListeningMic(handle), 0);
    EXPECT_EQ(readMicBuffer(handle, pcm, 4), 0);
    EXPECT_EQ(getRecognitionResult(handle), nullptr);
    EXPECT_EQ(changeGrammar(handle, "main"), 0);
    EXPECT_EQ(setSearchKeyword(handle), 0);
    disposeSR(handle);
  }

  // A fresh handle is a different one and works.
  void* fresh = makeSR();
  // Were the disposed value issued again at once, a caller still holding it would reach the new
  // recognizer.
  EXPECT_NE(fresh, disposed);
  EXPECT_EQ(runRecognizerSetup(fresh, kModelDir), 1);
  disposeSR(fresh);
  // A handle that worked a moment ago is refused as soon as it is disposed.
  EXPECT_EQ(addWordIntoDictionary(fresh, "lamb", "L AE M"), 0);
}

}  // namespace
}  // namespace speech_recognizer_test
