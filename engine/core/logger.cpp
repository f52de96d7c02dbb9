/*
 * Passes each line to the sinks in the order they were added, on the caller's stack, unless
 * logging is switched off. A capture is one more sink, registered for its own lifetime.
 */
#include "engine/core/logger.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

Logger::Logger() {
  stderrSink_ = addSink([](LogLevel level, std::string_view message) {
    // The message is a view that need not end in a null, so its length is passed; the level names
    // are literals and do.
    std::fprintf(stderr, "[%s] %.*s\n", toString(level).data(), static_cast<int>(message.size()),
                 message.data());
  });
}

void Logger::write(LogLevel level, std::string_view message) {
  if (!enabled_) return;
  for (const auto& entry : sinks_) entry.sink(level, message);
}

int Logger::addSink(Sink sink) {
  sinks_.push_back({nextId_, std::move(sink)});
  return nextId_++;
}

void Logger::removeSink(int id) {
  std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

void Logger::removeStandardErrorSink() {
  removeSink(stderrSink_);
  // Ids start at 1, so 0 matches no sink and a second call removes nothing.
  stderrSink_ = 0;
}

LogCapture::LogCapture(Logger& logger)
    : logger_(logger), sink_(logger.addSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
      })) {}

// The sink holds this capture's address, so it must go first; the logger has to outlive the
// capture.
LogCapture::~LogCapture() { logger_.removeSink(sink_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::containsSubstring(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

int LogCapture::count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine
