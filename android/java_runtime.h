// The Java side of the Android build as this process sees it: a registry of Java classes, the
// objects they create, and the frame hook in which those objects do the work their own Java
// threads would do. One registry per world. The bridge knows no class of its own: the Java side
// of the build (C++ stand-ins, in sim/) registers its classes with each new registry.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "android/java_value.h"
#include "engine/core/world.h"

namespace android {

class JavaRuntime;

// An instance of a Java class.
class JavaObject {
 public:
  virtual ~JavaObject() = default;
  virtual const std::string& className() const = 0;
  // Nothing when the class has no such method (name, parameter and return types).
  virtual std::optional<JavaValue> call(const JavaCall& call) = 0;
  virtual std::optional<JavaValue> getField(std::string_view /*name*/) { return std::nullopt; }
  // Runs once per frame while the object lives and `wantsFrames()`; answers go out as messages.
  virtual void frame() {}
  virtual bool wantsFrames() const { return false; }
};

// A Java class: its constructor and its static members.
class JavaClass {
 public:
  virtual ~JavaClass() = default;
  // Null when no constructor takes these arguments, or the constructor failed.
  virtual std::shared_ptr<JavaObject> newInstance(JavaRuntime& runtime,
                                                  std::span<const JavaValue> args) = 0;
  virtual std::optional<JavaValue> callStatic(const JavaCall& /*call*/) { return std::nullopt; }
  virtual std::optional<JavaValue> getStatic(std::string_view /*field*/) { return std::nullopt; }
};

class JavaRuntime : public engine::System {
 public:
  explicit JavaRuntime(engine::World& world);
  JavaRuntime(const JavaRuntime&) = delete;
  JavaRuntime& operator=(const JavaRuntime&) = delete;
  ~JavaRuntime() override;

  engine::World& world() const { return world_; }

  // Replaces a class of the same name (tests put recording stand-ins in place this way).
  void registerClass(std::string name, std::shared_ptr<JavaClass> javaClass);
  JavaClass* findClass(std::string_view name) const;
  // Null, with the reason in the engine log, for an unknown class or a refused construction.
  std::shared_ptr<JavaObject> newObject(std::string_view className,
                                        std::span<const JavaValue> args);

  // After the microphone has recorded, so objects that listen see this frame's sound.
  int order() const override { return -50; }
  void sampleInput() override;

 private:
  engine::World& world_;
  std::map<std::string, std::shared_ptr<JavaClass>, std::less<>> classes_;
  std::vector<std::weak_ptr<JavaObject>> framed_;        // objects that asked for frames
  std::vector<std::shared_ptr<JavaObject>> frameBatch_;  // scratch, kept for its capacity
};

// Registers the classes the build ships with a new runtime, as a device's class loader finds the
// application's Java classes. Defined by the Java side of the build, not by the bridge.
void registerJavaSide(JavaRuntime& runtime);

}  // namespace android
