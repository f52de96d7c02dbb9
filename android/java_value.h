// Values that cross the Java bridge: the Java types a method is looked up with, the argument
// and result values, and one call as a Java-side class sees it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace android {

class JavaObject;

// The Java types the bridge knows; a method is found by its name and its return type.
enum class JavaType { Void, Boolean, Int, Float, Double, String, Object };

std::string_view toString(JavaType type);

// A Java value: null (monostate), a primitive, a string or an object reference.
using JavaValue = std::variant<std::monostate, bool, int, float, double, std::string,
                               std::shared_ptr<JavaObject>>;

JavaType typeOf(const JavaValue& value);

// One method call as the Java side receives it.
struct JavaCall {
  std::string_view method;
  JavaType returns = JavaType::Void;
  std::span<const JavaValue> args;

  // Whether the arguments have exactly these types (the method's parameter list).
  bool matches(std::string_view name, JavaType result,
               std::initializer_list<JavaType> params) const;
  // The i-th argument as that type; the caller has checked the signature with `matches`.
  const std::string& string(std::size_t i) const { return std::get<std::string>(args[i]); }
  float floatArg(std::size_t i) const { return std::get<float>(args[i]); }
  // "boolean name(String, float)", for error texts and call records.
  std::string signature() const;
};

}  // namespace android
