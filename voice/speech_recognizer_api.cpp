/*
 * Passes each interface call straight to the C function of the same name, with arguments and
 * return values unchanged. The adapter holds no state: the handle from makeSR() travels through
 * the caller, who has to give it to disposeSR(), since destroying the adapter releases no
 * recognizer. Status codes are not examined here, so judging them is also up to the caller.
 */
#include "voice/speech_recognizer_api.h"

#include "native/speech_recognizer/speech_recognizer.h"

namespace voice {

namespace {

class NativeApi final : public SpeechRecognizerApi {
 public:
  // The leading :: matters in all these methods: without it the name would resolve to the member
  // itself and the call would recurse without end.
  void* makeSR() override { return ::makeSR(); }
  void disposeSR(void* h) override { ::disposeSR(h); }
  void printLog(void* h, std::int32_t on) override { ::printLog(h, on); }
  void saveLogIntoFile(void* h, std::int32_t on) override { ::saveLogIntoFile(h, on); }
  void setThreshold(void* h, double v) override { ::setThreshold(h, v); }
  void setVadThreshold(void* h, double v) override { ::setVadThreshold(h, v); }
  void setBaseGrammar(void* h, const char* name) override { ::setBaseGrammar(h, name); }
  std::int32_t runRecognizerSetup(void* h, const char* folder) override {
    return ::runRecognizerSetup(h, folder);
  }
  std::int32_t addWordIntoDictionary(void* h, const char* word, const char* phones) override {
    return ::addWordIntoDictionary(h, word, phones);
  }
  std::int32_t addGrammarString(void* h, const char* name, const char* jsgf) override {
    return ::addGrammarString(h, name, jsgf);
  }
  void setKeyword(void* h, const char* keyword) override { ::setKeyword(h, keyword); }
  std::int32_t startListeningMic(void* h) override { return ::startListeningMic(h); }
  std::int32_t readMicBuffer(void* h, const std::uint8_t* bytes, std::int32_t count) override {
    return ::readMicBuffer(h, bytes, count);
  }
  const char* getRecognitionResult(void* h) override { return ::getRecognitionResult(h); }
  std::int32_t changeGrammar(void* h, const char* name) override {
    return ::changeGrammar(h, name);
  }
  std::int32_t setSearchKeyword(void* h) override { return ::setSearchKeyword(h); }
};

}  // namespace

std::shared_ptr<SpeechRecognizerApi> nativeSpeechRecognizerApi() {
  // Each call makes a new adapter, but as adapters are stateless, a handle made through one works
  // through another.
  return std::make_shared<NativeApi>();
}

}  // namespace voice
