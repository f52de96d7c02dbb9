#include "android/permissions.h"

#include <algorithm>

namespace android {

bool Permissions::isGranted(std::string_view permission) const {
  return std::find(granted_.begin(), granted_.end(), permission) != granted_.end();
}

void Permissions::request(std::string_view permission) {
  requests_.emplace_back(permission);
  pending_.emplace_back(permission);
}

void Permissions::setGranted(std::string_view permission, bool granted) {
  std::erase(granted_, permission);
  if (granted) granted_.emplace_back(permission);
}

void Permissions::endOfFrame() {
  if (pending_.empty()) return;
  for (const std::string& permission : pending_) {
    // A refusal leaves an earlier grant alone, as the dialog is not shown for granted ones.
    if (userGrants_) setGranted(permission, true);
  }
  pending_.clear();
}

}  // namespace android
