/*
 * Hands out one activity, created with the PlayerClass and shared by every read of the static
 * field, while construction from application code is refused with null.
 */
#include "android/sim/player_activity.h"

namespace android {

const std::string& Activity::className() const {
  static const std::string name(kActivityClass);
  return name;
}

std::shared_ptr<JavaObject> PlayerClass::newInstance(JavaRuntime& /*runtime*/,
                                                     std::span<const JavaValue> /*args*/) {
  return nullptr;
}

std::optional<JavaValue> PlayerClass::getStatic(std::string_view field) {
  if (field == "currentActivity") return JavaValue(std::shared_ptr<JavaObject>(activity_));
  return std::nullopt;
}

}  // namespace android
