// The C entry points: look the handle up, serialise on it, check the texts (input_guard.h), and
// turn every failure (unknown handle, null text, refused text, exception) into the documented
// 0 / null instead of letting it escape.
#include "native/speech_recognizer/speech_recognizer.h"

#include <mutex>
#include <string>
#include <string_view>

#include "native/speech_recognizer/handle_registry.h"

namespace {

using native::HandleRegistry;
using native::Recognizer;
using Slot = HandleRegistry::Slot;

// Finds the handle's slot, locks it and passes it to call; an unknown handle or an exception gives
// failure. Result is deduced from failure alone, so callers spell out its type, as in int32_t{0}.
template <typename Result, typename Call>
Result withSlot(void* handle, Result failure, Call&& call) noexcept {
  try {
    // This reference keeps the slot alive until the call ends, even if disposeSR removes the
    // handle on another thread meanwhile.
    const std::shared_ptr<Slot> slot = HandleRegistry::instance().find(handle);
    if (!slot) return failure;
    // Declared after the shared_ptr and so released before it: the mutex is never unlocked inside
    // a slot that is already destroyed.
    const std::lock_guard lock(slot->mutex);
    return call(*slot);
  } catch (...) {
    return failure;
  }
}

template <typename Result, typename Call>
Result withRecognizer(void* handle, Result failure, Call&& call) noexcept {
  return withSlot(handle, failure, [&](Slot& slot) { return call(slot.recognizer); });
}

// For calls without a result: withSlot has to return something, so the lambda answers true and the
// value is dropped.
template <typename Call>
void withRecognizer(void* handle, Call&& call) noexcept {
  withRecognizer(handle, false, [&](Recognizer& recognizer) {
    call(recognizer);
    return true;
  });
}

int32_t okFlag(bool ok) { return ok ? 1 : 0; }

// True when the guard let the text through; else its reason is logged.
bool passes(Slot& slot, std::string_view what, const std::string& problem) {
  if (problem.empty()) return true;
  slot.guardLog.write("refused ", what, ": ", problem);
  return false;
}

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
  withSlot(handle, false, [&](Slot& slot) {
    slot.recognizer.setPrintLog(enabled != 0);
    slot.guardLog.setPrintToStderr(enabled != 0);
    return true;
  });
  // Outside withSlot, so the slot's mutex is already released when the registry is entered; this
  // also runs for a handle that was not found.
  try {
    HandleRegistry::instance().setPrintLog(handle, enabled != 0);
  } catch (...) {
    // Printing stays as it was.
  }
}

void saveLogIntoFile(void* handle, int32_t enabled) {
  withSlot(handle, false, [&](Slot& slot) {
    slot.recognizer.setSaveLog(enabled != 0);
    slot.guardLog.setSaveToFile(enabled != 0);
    return true;
  });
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
  withSlot(handle, false, [&](Slot& slot) {
    const std::string_view name(grammarName);
    // An empty name asks for no base grammar.
    if (!name.empty() && !passes(slot, "base grammar", slot.guard.checkSearchName(name))) {
      return false;
    }
    slot.recognizer.setBaseGrammar(name);
    return true;
  });
}

int32_t runRecognizerSetup(void* handle, const char* acousticModelDir) {
  if (!acousticModelDir) return 0;
  return withSlot(handle, int32_t{0}, [&](Slot& slot) {
    // The recognizer goes first; if it fails the guard is cleared too, so texts are not judged by
    // the phones of a model loaded earlier.
    if (!slot.recognizer.setup(acousticModelDir)) {
      slot.guard.clear();
      return 0;
    }
    // Without the phones no word can be checked, so setup counts as failed although the recognizer
    // has accepted the model.
    if (!slot.guard.setup(acousticModelDir)) {
      slot.guardLog.write("the phones of the acoustic model in '", acousticModelDir,
                          "' cannot be read");
      return 0;
    }
    return 1;
  });
}

int32_t addWordIntoDictionary(void* handle, const char* word, const char* phones) {
  if (!word || !phones) return 0;
  return withSlot(handle, int32_t{0}, [&](Slot& slot) {
    if (!passes(slot, "word", slot.guard.checkWord(word, phones))) return 0;
    // The guard has seen the word as given; from here on the base form is used, so "read(2)"
    // reaches the recognizer as another pronunciation of "read".
    const std::string_view base = native::InputGuard::baseWord(word);
    if (!slot.recognizer.addWord(base, phones)) return 0;
    // Only after the recognizer has taken the word, so the guard does not come to know a word the
    // decoder lacks.
    slot.guard.addedWord(base, phones);
    return 1;
  });
}

int32_t addGrammarString(void* handle, const char* grammarName, const char* jsgf) {
  if (!grammarName || !jsgf) return 0;
  return withSlot(handle, int32_t{0}, [&](Slot& slot) {
    // Filled by checkGrammar; this text, not the caller's jsgf, is what the recognizer gets.
    std::string text;
    // The name is checked first: || stops at a refusal, so only an accepted name goes into the
    // label of the second check.
    if (!passes(slot, "grammar name", slot.guard.checkSearchName(grammarName)) ||
        !passes(slot, std::string("grammar '") + grammarName + "'",
                slot.guard.checkGrammar(jsgf, text))) {
      return 0;
    }
    return okFlag(slot.recognizer.addGrammar(grammarName, text));
  });
}

void setKeyword(void* handle, const char* keyword) {
  if (!keyword) return;
  withSlot(handle, false, [&](Slot& slot) {
    return passes(slot, "keyword", slot.guard.checkKeyword(keyword)) &&
           slot.recognizer.setKeyword(keyword);
  });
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
  // The cast makes Result const char*, where a bare nullptr would make it nullptr_t. The caller
  // reads the text after the lock is gone, so with several threads it must be copied before
  // another call on this handle.
  return withRecognizer(handle, static_cast<const char*>(nullptr),
                        [](Recognizer& recognizer) { return recognizer.takeResult(); });
}

int32_t changeGrammar(void* handle, const char* grammarName) {
  if (!grammarName) return 0;
  return withSlot(handle, int32_t{0}, [&](Slot& slot) {
    if (!passes(slot, "grammar name", slot.guard.checkSearchName(grammarName))) return 0;
    return okFlag(slot.recognizer.selectGrammar(grammarName));
  });
}

int32_t setSearchKeyword(void* handle) {
  return withRecognizer(handle, int32_t{0},
                        [](Recognizer& recognizer) { return okFlag(recognizer.selectKeyword()); });
}

}  // extern "C"
