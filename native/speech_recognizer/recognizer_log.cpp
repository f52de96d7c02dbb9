#include "native/speech_recognizer/recognizer_log.h"

#include <cstdio>
#include <system_error>

namespace native {

std::filesystem::path RecognizerLog::filePath() {
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) return {};
  return dir / "SpeechRecognizer.log";
}

void RecognizerLog::setSaveToFile(bool enabled) {
  toFile_ = enabled;
  if (!enabled) {
    if (file_.is_open()) file_.close();
    return;
  }
  if (file_.is_open()) return;
  const std::filesystem::path path = filePath();
  if (path.empty()) {
    toFile_ = false;
    return;
  }
  file_.open(path, std::ios::out | std::ios::app);
  if (!file_) toFile_ = false;
}

void RecognizerLog::emit(const std::string& line) {
  if (toStderr_) std::fputs(line.c_str(), stderr);
  if (toFile_) {
    // Flushed per line so the file is useful even after an abrupt end of the process.
    file_ << line;
    file_.flush();
  }
}

}  // namespace native
