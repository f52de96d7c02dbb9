// The library's own log lines for one recognizer: to stderr and/or appended to a file in the
// temp dir. Both sinks are off by default; a disabled log costs one branch per call.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace native {

class RecognizerLog {
 public:
  void setPrintToStderr(bool enabled) { toStderr_ = enabled; }
  void setSaveToFile(bool enabled);
  bool printsToStderr() const { return toStderr_; }

  template <typename... Parts>
  void write(const Parts&... parts) {
    if (!toStderr_ && !toFile_) return;
    std::ostringstream line;
    line << "[SpeechRecognizer] ";
    (line << ... << parts);
    line << '\n';
    emit(line.str());
  }

  // <temp dir>/SpeechRecognizer.log; empty when the temp dir cannot be determined.
  static std::filesystem::path filePath();

 private:
  void emit(const std::string& line);

  bool toStderr_ = false;
  bool toFile_ = false;
  std::ofstream file_;
};

}  // namespace native
