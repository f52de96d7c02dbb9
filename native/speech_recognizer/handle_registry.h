// Maps the opaque handles of the C interface to live recognizers. Handles are serial numbers,
// never reused, so a disposed or made-up handle is recognised and refused instead of followed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "native/speech_recognizer/decoder_log.h"
#include "native/speech_recognizer/input_guard.h"
#include "native/speech_recognizer/recognizer.h"
#include "native/speech_recognizer/recognizer_log.h"

namespace native {

class HandleRegistry {
 public:
  // One recognizer with the lock that serialises calls on it, and the checks of the texts
  // handed to it (with their own log lines).
  struct Slot {
    explicit Slot(DecoderLog& decoderLog) : recognizer(decoderLog) {}
    std::mutex mutex;
    Recognizer recognizer;
    InputGuard guard;
    RecognizerLog guardLog;
  };

  // Process-wide because the decoder library's log sink is; never destroyed, so late calls
  // from other static destructors still find it.
  static HandleRegistry& instance();

  void* create();
  // Keeps the slot alive while a call is running even if another thread disposes it.
  std::shared_ptr<Slot> find(void* handle) const;
  void dispose(void* handle);
  void setPrintLog(void* handle, bool enabled);

 private:
  HandleRegistry() = default;
  void updateDecoderPrinting();

  mutable std::mutex mutex_;
  DecoderLog decoderLog_;
  std::unordered_map<uintptr_t, std::shared_ptr<Slot>> slots_;
  std::unordered_set<uintptr_t> printing_;
  uintptr_t nextId_ = 1;
};

}  // namespace native
