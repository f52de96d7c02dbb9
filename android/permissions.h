// Android runtime permissions: whether the user has granted one, and asking for it. The user is
// simulated: a request is answered at the end of the frame in which it was made, by default
// with a grant; tests set the answer or the granted state directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace android {

inline constexpr std::string_view kRecordAudio = "android.permission.RECORD_AUDIO";
inline constexpr std::string_view kWriteExternalStorage =
    "android.permission.WRITE_EXTERNAL_STORAGE";

class Permissions : public engine::System {
 public:
  explicit Permissions(engine::World& /*world*/) {}

  bool isGranted(std::string_view permission) const;
  // Shows the system's dialog; nothing is returned, the state changes once the user answers.
  void request(std::string_view permission);

  // --- The simulated user ---
  void setGranted(std::string_view permission, bool granted);
  void setUserAnswer(bool grants) { userGrants_ = grants; }
  // Every request made, in order.
  const std::vector<std::string>& requests() const { return requests_; }

  void endOfFrame() override;

 private:
  std::vector<std::string> granted_;
  std::vector<std::string> pending_;
  std::vector<std::string> requests_;
  bool userGrants_ = true;
};

}  // namespace android
