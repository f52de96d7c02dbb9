// The named values an animator's clips are driven by, and that components read and write by
// name. Using a name that was never declared, or declared with another type, logs one warning
// per name and changes nothing; reads then give the type's zero.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Logger;

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

class AnimatorParameters {
 public:
  struct Parameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;  // bools and triggers
  };

  AnimatorParameters() = default;
  // Values and declarations; the copy warns afresh.
  AnimatorParameters(const AnimatorParameters& other);
  AnimatorParameters& operator=(const AnimatorParameters&) = delete;

  // The default is read as the type's value (an int rounds, a bool or trigger is set when not 0).
  // A name already declared keeps its first declaration; false then.
  bool add(std::string name, AnimatorControllerParameterType type, float defaultValue = 0);
  const std::vector<Parameter>& all() const { return parameters_; }
  int count() const { return static_cast<int>(parameters_.size()); }
  // -1 when not declared.
  int indexOf(std::string_view name) const;

  // Each warns through `log`, naming `owner`, the first time a name misses.
  void setFloat(std::string_view name, float value, Logger& log, std::string_view owner);
  float getFloat(std::string_view name, Logger& log, std::string_view owner) const;
  void setInteger(std::string_view name, int value, Logger& log, std::string_view owner);
  int getInteger(std::string_view name, Logger& log, std::string_view owner) const;
  // Bools and triggers alike.
  void setBool(std::string_view name, bool value, Logger& log, std::string_view owner);
  bool getBool(std::string_view name, Logger& log, std::string_view owner) const;
  void setTrigger(std::string_view name, bool set, Logger& log, std::string_view owner);
  // True once: a set trigger is reset by reading it here (a clip that the trigger starts).
  bool consumeTrigger(std::string_view name, Logger& log, std::string_view owner);

 private:
  // The parameter's index if declared with the type (or as a trigger, when `orTrigger`);
  // otherwise warns the first time for that name, and -1.
  int lookup(std::string_view name, AnimatorControllerParameterType type, bool orTrigger,
             Logger& log, std::string_view owner) const;
  Parameter* find(std::string_view name, AnimatorControllerParameterType type, bool orTrigger,
                  Logger& log, std::string_view owner);
  const Parameter* find(std::string_view name, AnimatorControllerParameterType type, bool orTrigger,
                        Logger& log, std::string_view owner) const;

  std::vector<Parameter> parameters_;
  mutable std::vector<std::string> warned_;  // names already warned about
};

std::string_view toString(AnimatorControllerParameterType type);

}  // namespace engine
