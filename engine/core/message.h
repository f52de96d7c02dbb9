// The one argument of a message sent by name to the components of a scene object.
#pragma once

#include <string>
#include <variant>

namespace engine {

using MessageArg = std::variant<std::monostate, bool, int, float, double, std::string>;

}  // namespace engine
