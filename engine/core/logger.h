// The engine log: information, warnings and errors, a switch that silences all of it, and
// sinks (standard error in the player, a capture in tests).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

class Logger {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  Logger();

  // While off, every line is dropped.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }

  void info(std::string_view message) { write(LogLevel::Info, message); }
  void warning(std::string_view message) { write(LogLevel::Warning, message); }
  void error(std::string_view message) { write(LogLevel::Error, message); }
  void write(LogLevel level, std::string_view message);

  int addSink(Sink sink);
  void removeSink(int id);
  // Drops the standard-error sink (tests and benchmarks that only capture).
  void removeStandardErrorSink();

 private:
  struct Entry {
    int id;
    Sink sink;
  };
  bool enabled_ = true;
  int nextId_ = 1;
  int stderrSink_ = 0;
  std::vector<Entry> sinks_;
};

// Records every line written to a logger while it lives.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit LogCapture(Logger& logger);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;           // some line equals text
  bool containsSubstring(std::string_view text) const;  // some line contains text
  int count(std::string_view text) const;               // lines equal to text
  void clear() { lines_.clear(); }

 private:
  Logger& logger_;
  int sink_;
  std::vector<Line> lines_;
};

}  // namespace engine
