// The native recognizer library's C functions as the desktop back end uses them, behind an
// interface so tests can watch the calls; `nativeSpeechRecognizerApi()` calls the library.
#pragma once

#include <cstdint>
#include <memory>

namespace voice {

class SpeechRecognizerApi {
 public:
  virtual ~SpeechRecognizerApi() = default;
  virtual void* makeSR() = 0;
  virtual void disposeSR(void* handle) = 0;
  virtual void printLog(void* handle, std::int32_t enabled) = 0;
  virtual void saveLogIntoFile(void* handle, std::int32_t enabled) = 0;
  virtual void setThreshold(void* handle, double value) = 0;
  virtual void setVadThreshold(void* handle, double value) = 0;
  virtual void setBaseGrammar(void* handle, const char* grammarName) = 0;
  virtual std::int32_t runRecognizerSetup(void* handle, const char* modelFolder) = 0;
  virtual std::int32_t addWordIntoDictionary(void* handle, const char* word,
                                             const char* phones) = 0;
  virtual std::int32_t addGrammarString(void* handle, const char* grammarName,
                                        const char* jsgf) = 0;
  virtual void setKeyword(void* handle, const char* keyword) = 0;
  virtual std::int32_t startListeningMic(void* handle) = 0;
  virtual std::int32_t readMicBuffer(void* handle, const std::uint8_t* bytes,
                                     std::int32_t byteCount) = 0;
  // Owned by the library; valid until its next call.
  virtual const char* getRecognitionResult(void* handle) = 0;
  virtual std::int32_t changeGrammar(void* handle, const char* grammarName) = 0;
  virtual std::int32_t setSearchKeyword(void* handle) = 0;
};

std::shared_ptr<SpeechRecognizerApi> nativeSpeechRecognizerApi();

}  // namespace voice
