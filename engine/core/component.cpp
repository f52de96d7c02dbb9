/*
 * Holds what components share: copying, enabling, timed sequences, named messages and opting out
 * of recurring callbacks. Sequence calls go through the world and a change of the enabled flag
 * does so once the owner is registered; before that the flag is simply stored. The recurring
 * callbacks start out wanted, and running a base version clears its bit.
 */
#include "engine/core/component.h"

#include "engine/core/world.h"

namespace engine {

// Owner, life-cycle flags and the lookup cache are not copied, so they start at their defaults.
// The copied handlers still work because they are handed the component at each call.
Component::Component(const Component& other)
    : Object(other),
      cloner_(other.cloner_),
      type_(other.type_),
      messageHandlers_(other.messageHandlers_),
      enabled_(other.enabled_),
      wants_(other.wants_) {
  refreshBlocked();
}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // A registered owner means the world has to carry out the change; otherwise the flag and
  // blocked_ are updated together here.
  if (owner_ && owner_->isRegistered()) {
    world().setEnabled(*this, enabled);
  } else {
    enabled_ = enabled;
    refreshBlocked();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && owner_ && owner_->activeInHierarchy();
}

SequenceHandle Component::startSequence(Sequence sequence) {
  // The component must have an owner here. An inactive one gets an error in the log and an empty
  // handle.
  if (!owner_->activeInHierarchy()) {
    world().logger().error("Sequence couldn't be started because the object '" + owner_->name() +
                           "' is inactive");
    return {};
  }
  return world().sequences().start(*this, std::move(sequence));
}

void Component::stopSequence(const SequenceHandle& handle) { world().sequences().stop(handle); }

void Component::stopAllSequences() { world().sequences().stopAll(*this); }

bool Component::receiveMessage(std::string_view name, const MessageArg& arg) {
  bool handled = false;
  // Goes by index and reads the size again each time, since a handler that registers another can
  // reallocate the vector. A handler that refuses the argument still counts as handled.
  for (std::size_t i = 0; i < messageHandlers_.size(); ++i) {
    if (messageHandlers_[i].name == name) {
      auto call = messageHandlers_[i].call;  // the handler may register more
      if (!call(*this, arg)) {
        world().logger().warning("Message \"" + std::string(name) + "\" to " +
                                 sceneObject().name() +
                                 " carries an argument its handler does not take");
      }
      handled = true;
    }
  }
  return handled;
}

// An override must not call its base version: that clears the bit and marks the callback as
// unused.
void Component::update() { wants_ &= static_cast<std::uint8_t>(~kWantsUpdate); }
void Component::lateUpdate() { wants_ &= static_cast<std::uint8_t>(~kWantsLateUpdate); }
void Component::fixedUpdate() { wants_ &= static_cast<std::uint8_t>(~kWantsFixedUpdate); }
void Component::onAnimatorIK(int) { wants_ &= static_cast<std::uint8_t>(~kWantsAnimatorIK); }
void Component::onRenderImage(RenderTexture*, RenderTexture*) {
  wants_ &= static_cast<std::uint8_t>(~kWantsRenderImage);
}
void Component::onGUI() { wants_ &= static_cast<std::uint8_t>(~kWantsGUI); }

}  // namespace engine
