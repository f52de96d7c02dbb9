// Stand-ins for the engine's Java player class, which holds the running activity in its static
// field "currentActivity", and for the activity itself (application Java code takes it as its
// context). Registered under `kPlayerClass` with every Java runtime.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "android/java_runtime.h"

namespace android {

inline constexpr std::string_view kActivityClass = "org.mindful.player.MindfulPlayerActivity";

class Activity : public JavaObject {
 public:
  const std::string& className() const override;
  std::optional<JavaValue> call(const JavaCall& /*call*/) override { return std::nullopt; }
};

class PlayerClass : public JavaClass {
 public:
  // The player is started by the platform, never by application code.
  std::shared_ptr<JavaObject> newInstance(JavaRuntime& runtime,
                                          std::span<const JavaValue> args) override;
  std::optional<JavaValue> getStatic(std::string_view field) override;

 private:
  std::shared_ptr<Activity> activity_ = std::make_shared<Activity>();
};

}  // namespace android
