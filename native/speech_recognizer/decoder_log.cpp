/*
 * Passes the decoder library's messages through one static callback into the object, which counts
 * errors whether or not printing is on and writes to stderr only while it is.
 */
#include "native/speech_recognizer/decoder_log.h"

#include <sphinxbase/err.h>

#include <cstdio>

namespace native {
namespace {

void receive(void* self, err_lvl_t level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  static_cast<DecoderLog*>(self)->take(level >= ERR_ERROR, format, args);
  va_end(args);
}

}  // namespace

DecoderLog::DecoderLog() {
  err_set_callback(&receive, this);
  // The configuration table bypasses the callback and goes straight to this stream.
  err_set_logfp(nullptr);
}

// The library's own stream is switched along with the flag, because the configuration table never
// reaches take().
void DecoderLog::setPrinting(bool enabled) {
  printing_.store(enabled, std::memory_order_relaxed);
  err_set_logfp(enabled ? stderr : nullptr);
}

void DecoderLog::take(bool isError, const char* format, std::va_list args) {
  if (isError) errors_.fetch_add(1, std::memory_order_relaxed);
  if (printing_.load(std::memory_order_relaxed)) std::vfprintf(stderr, format, args);
}

}  // namespace native
