// The C entry points: look the handle up, serialise on it, and turn every failure (unknown
// handle, null text, exception) into the documented 0 / null instead of letting it escape.
#include "native/speech_recognizer/speech_recognizer.h"

#include <mutex>
#include <string_view>

#include "native/speech_recognizer/handle_registry.h"

namespace {

using native::HandleRegistry;
using native::Recognizer;

template <typename Result, typename Call>
Result withRecognizer(void* handle, Result failure, Call&& call) noexcept {
  try {
    const std::shared_ptr<HandleRegistry::Slot> slot = HandleRegistry::instance().find(handle);
    if (!slot) return failure;
    const std::lock_guard lock(slot->mutex);
    return call(slot->recognizer);
  } catch (...) {
    return failure;
  }
}

template <typename Call>
void withRecognizer(void* handle, Call&& call) noexcept {
  withRecognizer(handle, false, [&](Recognizer& recognizer) {
    call(recognizer);
    return true;
  });
}

int32_t okFlag(bool ok) { return ok ? 1 : 0; }

}  // namespace

extern "C" {

void* makeSR(void) {
  try {
    return HandleRegistry::instance().create();
  } catch (...) {
    return nullptr;
  }
}

void disposeSR(void* handle) {
  try {
    HandleRegistry::instance().dispose(handle);
  } catch (...) {
    // Nothing sensible is left to do for a caller that is tearing down.
  }
}

void printLog(void* handle, int32_t enabled) {
  withRecognizer(handle, [&](Recognizer& recognizer) { recognizer.setPrintLog(enabled != 0); });
  try {
    HandleRegistry::instance().setPrintLog(handle, enabled != 0);
  } catch (...) {
    // Printing stays as it was.
  }
}

void saveLogIntoFile(void* handle, int32_t enabled) {
  withRecognizer(handle, [&](Recognizer& recognizer) { recognizer.setSaveLog(enabled != 0); });
}

void setThreshold(void* handle, double keywordThreshold) {
  withRecognizer(handle,
                 [&](Recognizer& recognizer) { recognizer.setKeywordThreshold(keywordThreshold); });
}

void setVadThreshold(void* handle, double vadThreshold) {
  withRecognizer(handle, [&](Recognizer& recognizer) { recognizer.setVadThreshold(vadThreshold); });
}

void setBaseGrammar(void* handle, const char* grammarName) {
  if (!grammarName) return;
  withRecognizer(handle, [&](Recognizer& recognizer) { recognizer.setBaseGrammar(grammarName); });
}

int32_t runRecognizerSetup(void* handle, const char* acousticModelDir) {
  if (!acousticModelDir) return 0;
  return withRecognizer(handle, int32_t{0}, [&](Recognizer& recognizer) {
    return okFlag(recognizer.setup(acousticModelDir));
  });
}

int32_t addWordIntoDictionary(void* handle, const char* word, const char* phones) {
  if (!word || !phones) return 0;
  return withRecognizer(handle, int32_t{0}, [&](Recognizer& recognizer) {
    return okFlag(recognizer.addWord(word, phones));
  });
}

int32_t addGrammarString(void* handle, const char* grammarName, const char* jsgf) {
  if (!grammarName || !jsgf) return 0;
  return withRecognizer(handle, int32_t{0}, [&](Recognizer& recognizer) {
    return okFlag(recognizer.addGrammar(grammarName, jsgf));
  });
}

void setKeyword(void* handle, const char* keyword) {
  if (!keyword) return;
  withRecognizer(handle, [&](Recognizer& recognizer) { recognizer.setKeyword(keyword); });
}

int32_t startListeningMic(void* handle) {
  return withRecognizer(handle, int32_t{0},
                        [](Recognizer& recognizer) { return okFlag(recognizer.startListening()); });
}

int32_t readMicBuffer(void* handle, const uint8_t* bytes, int32_t byteCount) {
  return withRecognizer(handle, int32_t{0}, [&](Recognizer& recognizer) {
    return okFlag(recognizer.feed(bytes, byteCount));
  });
}

const char* getRecognitionResult(void* handle) {
  return withRecognizer(handle, static_cast<const char*>(nullptr),
                        [](Recognizer& recognizer) { return recognizer.takeResult(); });
}

int32_t changeGrammar(void* handle, const char* grammarName) {
  if (!grammarName) return 0;
  return withRecognizer(handle, int32_t{0}, [&](Recognizer& recognizer) {
    return okFlag(recognizer.selectGrammar(grammarName));
  });
}

int32_t setSearchKeyword(void* handle) {
  return withRecognizer(handle, int32_t{0},
                        [](Recognizer& recognizer) { return okFlag(recognizer.selectKeyword()); });
}

}  // extern "C"
