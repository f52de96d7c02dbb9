/*
 * Keeps an animator's named values in a vector and finds them by linear search on the name. Each
 * typed getter and setter goes through find to lookup, which checks the name and the declared type
 * before a value is touched. On a miss the getters fall back to zero or false and the setters do
 * nothing, so callers need no error handling. The list of names already warned about is shared by
 * all accessors, so a bad name used every frame does not flood the log.
 */
#include "engine/animation/animator_parameters.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"

namespace engine {

// Trigger leaves the switch for the final return, so each path returns a string.
std::string_view toString(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float:
      return "float";
    case AnimatorControllerParameterType::Int:
      return "int";
    case AnimatorControllerParameterType::Bool:
      return "bool";
    case AnimatorControllerParameterType::Trigger:
      break;
  }
  return "trigger";
}

namespace {

// Only "int" starts with a vowel sound, hence the single special case.
std::string withArticle(AnimatorControllerParameterType type) {
  return (type == AnimatorControllerParameterType::Int ? "an " : "a ") +
         std::string(toString(type));
}

}  // namespace

// A field added to the class must be listed here too, or copies will silently get its default.
AnimatorParameters::AnimatorParameters(const AnimatorParameters& other)
    : parameters_(other.parameters_) {}

bool AnimatorParameters::add(std::string name, AnimatorControllerParameterType type,
                             float defaultValue) {
  // Must run before the name is moved into the new parameter below.
  if (indexOf(name) >= 0) return false;
  Parameter p{std::move(name), type};
  switch (type) {
    case AnimatorControllerParameterType::Float:
      p.floatValue = defaultValue;
      break;
    case AnimatorControllerParameterType::Int:
      // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3, where a bare cast would
      // cut 2.7 to 2.
      p.intValue = static_cast<int>(std::lround(defaultValue));
      break;
    case AnimatorControllerParameterType::Bool:
    case AnimatorControllerParameterType::Trigger:
      // A trigger declared with a nonzero default starts set, so the first consumeTrigger on it
      // returns true.
      p.boolValue = defaultValue != 0.0f;
      break;
  }
  // May reallocate, so a pointer obtained from find must not be kept across an add; indexes stay
  // valid.
  parameters_.push_back(std::move(p));
  return true;
}

int AnimatorParameters::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The single gate for typed access. Although const, it records misses in the mutable warned_, so
// even a getter can change the object.
int AnimatorParameters::lookup(std::string_view name, AnimatorControllerParameterType type,
                               bool orTrigger, Logger& log, std::string_view owner) const {
  const int index = indexOf(name);
  const Parameter* p = index >= 0 ? &parameters_[static_cast<std::size_t>(index)] : nullptr;
  // The allowance works one way: a bool request may accept a trigger, but a trigger request does
  // not accept a bool.
  if (p != nullptr &&
      (p->type == type || (orTrigger && p->type == AnimatorControllerParameterType::Trigger))) {
    return index;
  }
  // Keyed by name alone: after getFloat has missed on a name, a getBool that misses on the same
  // name stays silent, even if the reason differs.
  if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return -1;
  warned_.emplace_back(name);
  std::string message =
      "Animator of '" + std::string(owner) + "': parameter '" + std::string(name) + "' ";
  if (p == nullptr) {
    message += "does not exist";
  } else {
    // Declared type first, then the requested one: reading an int as a float gives "is an int, not
    // a float".
    message += "is " + withArticle(p->type) + ", not " + withArticle(type);
  }
  log.warning(message);
  return -1;
}

// The pointer refers into the vector, so use it at once.
AnimatorParameters::Parameter* AnimatorParameters::find(std::string_view name,
                                                        AnimatorControllerParameterType type,
                                                        bool orTrigger, Logger& log,
                                                        std::string_view owner) {
  const int index = lookup(name, type, orTrigger, log, owner);
  return index >= 0 ? &parameters_[static_cast<std::size_t>(index)] : nullptr;
}

const AnimatorParameters::Parameter* AnimatorParameters::find(std::string_view name,
                                                              AnimatorControllerParameterType type,
                                                              bool orTrigger, Logger& log,
                                                              std::string_view owner) const {
  const int index = lookup(name, type, orTrigger, log, owner);
  return index >= 0 ? &parameters_[static_cast<std::size_t>(index)] : nullptr;
}

void AnimatorParameters::setFloat(std::string_view name, float value, Logger& log,
                                  std::string_view owner) {
  if (Parameter* p = find(name, AnimatorControllerParameterType::Float, false, log, owner)) {
    p->floatValue = value;
  }
}

float AnimatorParameters::getFloat(std::string_view name, Logger& log,
                                   std::string_view owner) const {
  const Parameter* p = find(name, AnimatorControllerParameterType::Float, false, log, owner);
  return p ? p->floatValue : 0.0f;
}

void AnimatorParameters::setInteger(std::string_view name, int value, Logger& log,
                                    std::string_view owner) {
  if (Parameter* p = find(name, AnimatorControllerParameterType::Int, false, log, owner)) {
    p->intValue = value;
  }
}

int AnimatorParameters::getInteger(std::string_view name, Logger& log,
                                   std::string_view owner) const {
  const Parameter* p = find(name, AnimatorControllerParameterType::Int, false, log, owner);
  return p ? p->intValue : 0;
}

void AnimatorParameters::setBool(std::string_view name, bool value, Logger& log,
                                 std::string_view owner) {
  // Accepting triggers here means that setting false on one cancels it before it is consumed.
  if (Parameter* p = find(name, AnimatorControllerParameterType::Bool, true, log, owner)) {
    p->boolValue = value;
  }
}

bool AnimatorParameters::getBool(std::string_view name, Logger& log, std::string_view owner) const {
  const Parameter* p = find(name, AnimatorControllerParameterType::Bool, true, log, owner);
  return p != nullptr && p->boolValue;
}

void AnimatorParameters::setTrigger(std::string_view name, bool set, Logger& log,
                                    std::string_view owner) {
  if (Parameter* p = find(name, AnimatorControllerParameterType::Trigger, false, log, owner)) {
    p->boolValue = set;
  }
}

// Tests and clears in one step. Several sets before one call count as one, and if two readers
// share a trigger only the first gets true. A declared trigger that is not set returns false
// without a warning.
bool AnimatorParameters::consumeTrigger(std::string_view name, Logger& log,
                                        std::string_view owner) {
  Parameter* p = find(name, AnimatorControllerParameterType::Trigger, false, log, owner);
  if (p == nullptr || !p->boolValue) return false;
  p->boolValue = false;
  return true;
}

}  // namespace engine
