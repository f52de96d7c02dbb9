/*
 * Turns a named Java call, static call or field read into a lookup on the runtime's C++ objects
 * and classes, and the optional that comes back into a plain value. An empty optional means
 * nothing matched the name and types: it is logged and becomes the null JavaValue, which the
 * header's templates convert to the default of the requested type. A method that returns nothing
 * gives a filled optional, so it is not mistaken for a missing one.
 */
#include "android/android_java.h"

namespace android {

namespace detail {

JavaValue toJava(const AndroidJavaObject& object) { return object.raw(); }

// A value that holds no object reference gives a null object that still knows its runtime, so a
// later call on it can be logged.
AndroidJavaObject wrap(JavaRuntime* runtime, const JavaValue& value) {
  const auto* object = std::get_if<std::shared_ptr<JavaObject>>(&value);
  if (!runtime) return {};
  return AndroidJavaObject(*runtime, object ? *object : nullptr);
}

}  // namespace detail

namespace {

void reportMissing(engine::World& world, std::string_view owner, const JavaCall& call) {
  world.logger().error("java.lang.NoSuchMethodError: no method '" + call.signature() + "' in " +
                       std::string(owner));
}

}  // namespace

JavaValue AndroidJavaObject::invoke(std::string_view method, JavaType returns,
                                    const std::vector<JavaValue>& args) {
  if (!object_) {
    // A default-constructed reference has no runtime and therefore no log to write to; it fails
    // silently.
    if (runtime_) {
      runtime_->world().logger().error("java.lang.NullPointerException: call of " +
                                       std::string(method) + " on a null object");
    }
    return {};
  }
  const JavaCall javaCall{method, returns, args};
  std::optional<JavaValue> result = object_->call(javaCall);
  if (!result) {
    reportMissing(runtime_->world(), object_->className(), javaCall);
    return {};
  }
  return *result;
}

JavaValue AndroidJavaObject::invokeStatic(std::string_view method, JavaType returns,
                                          const std::vector<JavaValue>& args) {
  // On a null object invoke does nothing but log and return null, so it serves as the shared
  // failure path.
  if (!object_) return invoke(method, returns, args);
  const JavaCall javaCall{method, returns, args};
  JavaClass* javaClass = runtime_->findClass(object_->className());
  std::optional<JavaValue> result = javaClass ? javaClass->callStatic(javaCall) : std::nullopt;
  if (!result) {
    reportMissing(runtime_->world(), object_->className(), javaCall);
    return {};
  }
  return *result;
}

JavaValue AndroidJavaObject::readField(std::string_view field) {
  if (!object_) return invoke(field, JavaType::Object, {});
  std::optional<JavaValue> value = object_->getField(field);
  if (!value) {
    runtime_->world().logger().error("java.lang.NoSuchFieldError: " + std::string(field) + " in " +
                                     object_->className());
    return {};
  }
  return *value;
}

AndroidJavaClass::AndroidJavaClass(engine::World& world, std::string className)
    : runtime_(world.service<JavaRuntime>()),
      name_(std::move(className)),
      class_(runtime_.findClass(name_)) {
  if (!class_) world.logger().error("java.lang.ClassNotFoundException: " + name_);
}

JavaValue AndroidJavaClass::invokeStatic(std::string_view method, JavaType returns,
                                         const std::vector<JavaValue>& args) {
  // The constructor already logged the missing class, so each later use just yields null.
  if (!class_) return {};
  const JavaCall javaCall{method, returns, args};
  std::optional<JavaValue> result = class_->callStatic(javaCall);
  if (!result) {
    reportMissing(runtime_.world(), name_, javaCall);
    return {};
  }
  return *result;
}

JavaValue AndroidJavaClass::readStatic(std::string_view field) {
  if (!class_) return {};
  std::optional<JavaValue> value = class_->getStatic(field);
  if (!value) {
    runtime_.world().logger().error("java.lang.NoSuchFieldError: " + std::string(field) + " in " +
                                    name_);
    return {};
  }
  return *value;
}

AndroidJavaObject currentActivity(engine::World& world) {
  // The result shares ownership of the activity and points at the runtime, so it outlives this
  // temporary class handle.
  return AndroidJavaClass(world, std::string(kPlayerClass))
      .getStatic<AndroidJavaObject>("currentActivity");
}

}  // namespace android
