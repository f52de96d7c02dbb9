// Routes the decoder library's diagnostics, which are process-wide: silent unless some live
// recognizer has printing switched on, and counting errors so callers can tell when a call
// that reports success has in fact complained (the decoder accepts some broken input).
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace native {

class DecoderLog {
 public:
  // Installs itself as the decoder library's log sink; the object must outlive all decoders.
  DecoderLog();
  DecoderLog(const DecoderLog&) = delete;
  DecoderLog& operator=(const DecoderLog&) = delete;

  void setPrinting(bool enabled);
  uint64_t errorCount() const { return errors_.load(std::memory_order_relaxed); }

  // Called by the sink for each message piece.
  void take(bool isError, const char* format, std::va_list args);

 private:
  std::atomic<bool> printing_{false};
  std::atomic<uint64_t> errors_{0};
};

}  // namespace native
