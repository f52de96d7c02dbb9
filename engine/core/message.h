// The one argument of a message sent by name to the components of a scene object: nothing, a
// number, text, a vector, a quaternion, a colour or a reference to an engine object.
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

using MessageArg = std::variant<std::monostate, bool, int, float, double, std::string, Vector2,
                                Vector3, Vector4, Quaternion, Color, Ref<Object>>;

namespace detail {

template <class T>
struct MessageRefTarget {
  using type = void;
};
template <class T>
struct MessageRefTarget<Ref<T>> {
  using type = T;
};

// The argument as a handler's parameter of type A (a MessageArg, a value type of the variant, a
// Ref<T> or a T* of an engine object type). Numbers convert into one another; no argument gives
// A's default; a reference reads as absent when its object is gone or is not a T. False when the
// argument is of another kind.
template <class A>
bool messageValue(const MessageArg& arg, A& out) {
  if constexpr (std::is_same_v<A, MessageArg>) {
    out = arg;
    return true;
  } else {
    if (std::holds_alternative<std::monostate>(arg)) {
      out = A{};
      return true;
    }
    if constexpr (std::is_arithmetic_v<A>) {
      return std::visit(
          [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<V>) {
              out = static_cast<A>(v);
              return true;
            } else {
              return false;
            }
          },
          arg);
    } else if constexpr (!std::is_void_v<typename MessageRefTarget<A>::type>) {
      const auto* ref = std::get_if<Ref<Object>>(&arg);
      if (ref == nullptr) return false;
      out = refCast<typename MessageRefTarget<A>::type>(*ref);
      return true;
    } else if constexpr (std::is_pointer_v<A>) {
      static_assert(std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<A>>>,
                    "a pointer parameter of a message handler names an engine object type");
      const auto* ref = std::get_if<Ref<Object>>(&arg);
      if (ref == nullptr) return false;
      out = dynamic_cast<A>(ref->get());
      return true;
    } else {
      const auto* value = std::get_if<A>(&arg);
      if (value == nullptr) return false;
      out = *value;
      return true;
    }
  }
}

}  // namespace detail

}  // namespace engine
