/*
 * Queues messages under a mutex and hands them out in the order sent, on the thread that runs
 * sampleInput.
 */
#include "android/scene_messages.h"

namespace android {

void SceneMessages::send(std::string objectName, std::string methodName, std::string message) {
  const std::lock_guard lock(mutex_);
  queue_.push_back({std::move(objectName), std::move(methodName), std::move(message)});
}

std::size_t SceneMessages::pending() const {
  const std::lock_guard lock(mutex_);
  return queue_.size();
}

void SceneMessages::sampleInput() {
  {
    const std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    // Swapping lets delivery run without the lock, so a handler can call send without deadlock;
    // what it sends waits for the next sampleInput.
    delivering_.swap(queue_);
  }
  for (const Message& m : delivering_) {
    engine::SceneObject* target = world_.find(m.object);
    if (!target) {
      world_.logger().warning("Message '" + m.method + "' for the missing object '" + m.object +
                              "' dropped");
      continue;
    }
    target->sendMessage(m.method, m.text);
  }
  delivering_.clear();
}

}  // namespace android
