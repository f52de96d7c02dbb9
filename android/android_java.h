// Calling Java from C++: `AndroidJavaClass` reaches a class's static members and
// `AndroidJavaObject` creates an instance by class name and calls its methods by name, with
// strings, floats, ints, doubles, booleans and objects as arguments. A call names its Java
// return type through the template argument: `call(...)` finds a void method,
// `call<bool>(...)` a boolean one. A missing class or method is written to the engine log and
// the call yields the type's default value, so callers never see an exception.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "android/java_runtime.h"

namespace android {

class AndroidJavaObject;

namespace detail {

template <class R>
constexpr JavaType javaTypeOf() {
  if constexpr (std::is_void_v<R>)
    return JavaType::Void;
  else if constexpr (std::is_same_v<R, bool>)
    return JavaType::Boolean;
  else if constexpr (std::is_same_v<R, int>)
    return JavaType::Int;
  else if constexpr (std::is_same_v<R, float>)
    return JavaType::Float;
  else if constexpr (std::is_same_v<R, double>)
    return JavaType::Double;
  else if constexpr (std::is_same_v<R, std::string>)
    return JavaType::String;
  else
    return JavaType::Object;
}

JavaValue toJava(const AndroidJavaObject& object);
inline JavaValue toJava(bool v) { return v; }
inline JavaValue toJava(int v) { return v; }
inline JavaValue toJava(float v) { return v; }
inline JavaValue toJava(double v) { return v; }
inline JavaValue toJava(std::string_view v) { return std::string(v); }
inline JavaValue toJava(const std::string& v) { return v; }
inline JavaValue toJava(const char* v) { return std::string(v); }

AndroidJavaObject wrap(JavaRuntime* runtime, const JavaValue& value);

template <class R>
R fromJava(JavaRuntime* runtime, const JavaValue& value) {
  if constexpr (std::is_same_v<R, AndroidJavaObject>) {
    return wrap(runtime, value);
  } else {
    const R* v = std::get_if<R>(&value);
    return v ? *v : R{};
  }
}

}  // namespace detail

class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;  // a null reference
  // `new className(args...)`; null (see `isNull`) when the class or constructor is missing.
  template <class... Args>
  AndroidJavaObject(engine::World& world, std::string_view className, const Args&... args)
      : runtime_(&world.service<JavaRuntime>()) {
    const std::vector<JavaValue> values{detail::toJava(args)...};
    object_ = runtime_->newObject(className, values);
  }
  AndroidJavaObject(JavaRuntime& runtime, std::shared_ptr<JavaObject> object)
      : runtime_(&runtime), object_(std::move(object)) {}

  bool isNull() const { return object_ == nullptr; }
  explicit operator bool() const { return !isNull(); }
  const std::shared_ptr<JavaObject>& raw() const { return object_; }

  template <class R = void, class... Args>
  R call(std::string_view method, const Args&... args) {
    const std::vector<JavaValue> values{detail::toJava(args)...};
    JavaValue result = invoke(method, detail::javaTypeOf<R>(), values);
    if constexpr (!std::is_void_v<R>) return detail::fromJava<R>(runtime_, result);
  }
  // Static members of the object's class.
  template <class R = void, class... Args>
  R callStatic(std::string_view method, const Args&... args) {
    const std::vector<JavaValue> values{detail::toJava(args)...};
    JavaValue result = invokeStatic(method, detail::javaTypeOf<R>(), values);
    if constexpr (!std::is_void_v<R>) return detail::fromJava<R>(runtime_, result);
  }
  template <class R>
  R get(std::string_view field) {
    return detail::fromJava<R>(runtime_, readField(field));
  }

  // Drops the reference; the Java object goes when nothing else holds it.
  void Dispose() { object_.reset(); }

 private:
  JavaValue invoke(std::string_view method, JavaType returns, const std::vector<JavaValue>& args);
  JavaValue invokeStatic(std::string_view method, JavaType returns,
                         const std::vector<JavaValue>& args);
  JavaValue readField(std::string_view field);

  JavaRuntime* runtime_ = nullptr;
  std::shared_ptr<JavaObject> object_;
};

class AndroidJavaClass {
 public:
  AndroidJavaClass(engine::World& world, std::string className);

  bool exists() const { return class_ != nullptr; }

  template <class R = void, class... Args>
  R callStatic(std::string_view method, const Args&... args) {
    const std::vector<JavaValue> values{detail::toJava(args)...};
    JavaValue result = invokeStatic(method, detail::javaTypeOf<R>(), values);
    if constexpr (!std::is_void_v<R>) return detail::fromJava<R>(&runtime_, result);
  }
  template <class R>
  R getStatic(std::string_view field) {
    return detail::fromJava<R>(&runtime_, readStatic(field));
  }

 private:
  JavaValue invokeStatic(std::string_view method, JavaType returns,
                         const std::vector<JavaValue>& args);
  JavaValue readStatic(std::string_view field);

  JavaRuntime& runtime_;
  std::string name_;
  JavaClass* class_;
};

// The engine's Java player class; it holds the running activity in its static field
// "currentActivity".
inline constexpr std::string_view kPlayerClass = "org.mindful.player.MindfulPlayer";

// The running activity, as the engine's Java player class holds it.
AndroidJavaObject currentActivity(engine::World& world);

}  // namespace android
