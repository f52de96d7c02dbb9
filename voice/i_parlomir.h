// What a recognizer back end reports to its host: failures, the init result, log texts and
// recognized phrases. The host's scene-object name is where the Android recognizer sends them.
#pragma once

#include <string>

namespace voice {

class IParlomir {
 public:
  virtual ~IParlomir() = default;
  virtual void onError(const std::string& message) = 0;
  virtual void onInitResult(const std::string& result) = 0;  // "true" or "false"
  virtual void onRecieveLogMess(const std::string& message) = 0;
  virtual void onRecognitionResult(const std::string& result) = 0;
  virtual std::string getObjectName() const = 0;
};

}  // namespace voice
