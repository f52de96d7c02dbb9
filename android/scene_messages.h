// Messages from the Java side back to the scene: a method name and one string addressed to a
// scene object by name. They may be sent from any thread and are delivered on the main thread
// in the input step of the next frame, to the active object of that name through
// `SceneObject::sendMessage`; a missing object is logged, a missing handler is no error.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace android {

class SceneMessages : public engine::System {
 public:
  explicit SceneMessages(engine::World& world) : world_(world) {}

  void send(std::string objectName, std::string methodName, std::string message);
  std::size_t pending() const;

  // After the Java objects' frame work, so what they send this frame arrives this frame.
  int order() const override { return -40; }
  void sampleInput() override;

 private:
  struct Message {
    std::string object;
    std::string method;
    std::string text;
  };

  engine::World& world_;
  mutable std::mutex mutex_;
  std::vector<Message> queue_;
  std::vector<Message> delivering_;  // swapped with the queue; handlers may send more
};

}  // namespace android
