/*
 * Keeps the name-to-class map, creates objects through it and drives those that want frames.
 * newObject holds such an object only weakly, so its callers decide how long it lives, and
 * sampleInput drops the dead ones before calling frame() on the rest.
 */
#include "android/java_runtime.h"

#include "android/scene_messages.h"

namespace android {

JavaRuntime::JavaRuntime(engine::World& world) : world_(world) {
  // Created now, not from inside the frame's input step where Java objects send their answers.
  world_.service<SceneMessages>();
  registerJavaSide(*this);
}

JavaRuntime::~JavaRuntime() = default;

void JavaRuntime::registerClass(std::string name, std::shared_ptr<JavaClass> javaClass) {
  classes_[std::move(name)] = std::move(javaClass);
}

// The pointer is borrowed: registering another class under this name can destroy the one it points
// to.
JavaClass* JavaRuntime::findClass(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

std::shared_ptr<JavaObject> JavaRuntime::newObject(std::string_view className,
                                                   std::span<const JavaValue> args) {
  JavaClass* javaClass = findClass(className);
  if (!javaClass) {
    world_.logger().error("java.lang.ClassNotFoundException: " + std::string(className));
    return nullptr;
  }
  std::shared_ptr<JavaObject> object = javaClass->newInstance(*this, args);
  if (!object) {
    world_.logger().error("java.lang.NoSuchMethodError: no constructor of " +
                          std::string(className) + " takes these arguments");
    return nullptr;
  }
  if (object->wantsFrames()) framed_.push_back(object);
  return object;
}

void JavaRuntime::sampleInput() {
  std::erase_if(framed_, [](const auto& w) { return w.expired(); });
  if (framed_.empty()) return;
  // Held for the batch: an object released by a message handler finishes its frame first.
  frameBatch_.clear();
  // Locking all objects before the first frame() also lets a frame() create objects: newObject may
  // then grow framed_ without disturbing this loop, and the newcomer first runs on the next pass.
  for (const auto& w : framed_) {
    if (auto object = w.lock()) frameBatch_.push_back(std::move(object));
  }
  for (const auto& object : frameBatch_) object->frame();
  frameBatch_.clear();
}

}  // namespace android
