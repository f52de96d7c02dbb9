// The base of every behaviour attached to a scene object, with the engine callbacks in the order
// of a component's life: created, enabled, first frame, per frame, late per frame, physics step,
// trigger contacts, parent changed, inverse-kinematics pass, image-effect pass, GUI pass,
// disabled, destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class RenderTexture;

class Component : public Object {
 public:
  Component() = default;
  // Copies settings and field values; the copy starts its own life (not yet created or started).
  Component(const Component& other);
  ~Component() override;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool compareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;

  // Timed step sequences run at once, inside this call, up to their first wait.
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(const SequenceHandle& handle);
  void stopAllSequences();

  // Handlers for messages sent by name to this component's object: without a parameter, or
  // taking the argument as the whole MessageArg, one of its kinds (numbers convert into one
  // another), a Ref<T> or a T* (engine/core/message.h). A handler that cannot take the argument
  // sent is not called; a warning names the message.
  template <class T>
  void onMessage(std::string name, void (T::*handler)());
  template <class T, class A>
  void onMessage(std::string name, void (T::*handler)(A));
  // True when this component has a handler of that name.
  bool receiveMessage(std::string_view name, const MessageArg& arg);

 protected:
  friend class World;
  friend class SceneObject;
  friend class Transform;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The base versions of the recurring callbacks tell the engine the component does not use them.
  virtual void update();
  virtual void lateUpdate();
  virtual void fixedUpdate();

 public:
  // Delivered by the physics layer, to the components of both objects involved, enabled or not.
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  // Called by the animation and render layers.
  virtual void onAnimatorIK(int layerIndex);
  virtual void onRenderImage(RenderTexture* /*source*/, RenderTexture* /*destination*/);
  virtual void onGUI();
  bool wantsAnimatorIK() const { return (wants_ & kWantsAnimatorIK) != 0; }
  bool wantsRenderImage() const { return (wants_ & kWantsRenderImage) != 0; }
  bool wantsGUI() const { return (wants_ & kWantsGUI) != 0; }
  // The first-frame callback has run.
  bool started() const { return started_; }

 protected:
  virtual void onTransformParentChanged() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  enum : std::uint8_t {
    kWantsUpdate = 1,
    kWantsLateUpdate = 2,
    kWantsFixedUpdate = 4,
    kWantsRenderImage = 8,
    kWantsGUI = 16,
    kWantsAnimatorIK = 32,
    kWantsAll = 63,
  };
  using Cloner = Component* (*)(const Component&);
  struct MessageHandler {
    std::string name;
    // False when the argument is of a kind the handler does not take.
    std::function<bool(Component&, const MessageArg&)> call;
  };

  SceneObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  // The class it was made as (copies keep it): lookups by type answer from it.
  const std::type_info* type_ = nullptr;
  // The last class a lookup asked this component about, and the answer: loops that ask many
  // components the same question each frame answer from here.
  mutable const std::type_info* lastAsked_ = nullptr;
  mutable bool lastAnswer_ = false;
  std::vector<MessageHandler> messageHandlers_;
  std::int64_t order_ = 0;  // creation order, for the per-frame lists
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroying_ = false;
  // Its object's activeInHierarchy, kept beside its own flags.
  bool ownerActive_ = false;
  std::uint8_t wants_ = kWantsAll;
  // Zero when the recurring callbacks may run: started, enabled, not being destroyed, its
  // object active. The per-frame lists test this one byte; refreshBlocked keeps it in line.
  std::uint8_t blocked_ = 1;
  void refreshBlocked() {
    blocked_ = static_cast<std::uint8_t>(!started_ || destroying_ || !enabled_ || !ownerActive_);
  }
};

}  // namespace engine

// Scene objects define the lookup templates declared above.
#include "engine/core/scene_object.h"
