/*
 * Derives Java types from values at run time, so that a Java-side class can compare a call with a
 * parameter list and the error log can print it.
 */
#include "android/java_value.h"

namespace android {

std::string_view toString(JavaType type) {
  switch (type) {
    case JavaType::Void:
      return "void";
    case JavaType::Boolean:
      return "boolean";
    case JavaType::Int:
      return "int";
    case JavaType::Float:
      return "float";
    case JavaType::Double:
      return "double";
    case JavaType::String:
      return "String";
    case JavaType::Object:
      return "Object";
  }
  return "?";
}

// The case numbers are positions in the JavaValue variant, so reordering its alternatives means
// renumbering here; index 0, null, falls to the default.
JavaType typeOf(const JavaValue& value) {
  switch (value.index()) {
    case 1:
      return JavaType::Boolean;
    case 2:
      return JavaType::Int;
    case 3:
      return JavaType::Float;
    case 4:
      return JavaType::Double;
    case 5:
      return JavaType::String;
    default:
      return JavaType::Object;  // null is an object reference too
  }
}

// Types must be equal, with no widening: an int argument does not match a Float parameter, and
// null does not match a String one.
bool JavaCall::matches(std::string_view name, JavaType result,
                       std::initializer_list<JavaType> params) const {
  if (method != name || returns != result || args.size() != params.size()) return false;
  std::size_t i = 0;
  for (JavaType p : params) {
    if (typeOf(args[i++]) != p) return false;
  }
  return true;
}

std::string JavaCall::signature() const {
  std::string text = std::string(toString(returns)) + " " + std::string(method) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += toString(typeOf(args[i]));
  }
  return text + ")";
}

}  // namespace android
