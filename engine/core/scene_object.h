// A scene object: a name, a tag, a layer, an active flag, a transform and an ordered list of
// components. Templates are scene objects kept outside the running scene: they get no callbacks
// and exist to be instantiated.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_types.h"
#include "engine/core/message.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Transform;

class SceneObject : public Object {
 public:
  SceneObject();
  SceneObject(const SceneObject& other);  // settings only; Instantiate copies the rest
  ~SceneObject() override;

  Transform& transform() const { return *transform_; }

  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  bool isTemplate() const { return template_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);

  template <class T>
  T* getComponent() const;
  template <class T>
  void getComponents(std::vector<T*>& out) const;
  // This object and its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This object, then each ancestor.
  template <class T>
  T* getComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the handler of that name on every component that registered one; no receiver is fine.
  void sendMessage(std::string_view name, const MessageArg& arg = {});

 private:
  friend class World;
  friend class Transform;

  template <class T>
  static Component* cloneAs(const Component& source);
  // The component as a T, or null; `types` (the world's, null outside one) remembers the answer
  // for the component's class.
  template <class T>
  static T* as(Component& c, ComponentTypes* types);
  // The world's answers, or null for an object outside a world.
  ComponentTypes* componentTypes() const;
  Component& attach(std::unique_ptr<Component> component, Component* (*cloner)(const Component&),
                    const std::type_info& type);
  void forEachInTree(bool includeInactive, const auto& fn) const;
  void setActiveInHierarchy(bool active);

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the world takes the object in
  bool template_ = false;
  bool destroying_ = false;
  Transform* transform_ = nullptr;  // components_[0]
  std::vector<std::unique_ptr<Component>> components_;
};

// Hierarchy access for the lookups below, without needing the transform's definition here.
namespace detail {
const std::vector<Transform*>& childrenOf(const Transform& t);
const Transform* parentOf(const Transform& t);
const SceneObject& objectOf(const Transform& t);
}  // namespace detail

}  // namespace engine

namespace engine {

template <class T>
Component* SceneObject::cloneAs(const Component& source) {
  static_assert(std::is_copy_constructible_v<T>,
                "components are copied by Instantiate: give the type a copy constructor");
  return new T(static_cast<const T&>(source));
}

namespace detail {
// True when neither T nor a class between it and Component declares the image-effect callback,
// so a camera carrying it needs no extra pass from its very first frame. A declaration that
// cannot be named here (not public, overloaded) counts as one; the callback's base version
// then clears the wish the first time it runs.
template <class T>
constexpr bool inheritsBaseRenderImage() {
  if constexpr (requires { &T::onRenderImage; }) {
    return std::is_same_v<decltype(&T::onRenderImage),
                          void (Component::*)(RenderTexture*, RenderTexture*)>;
  } else {
    return false;
  }
}
}  // namespace detail

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  if constexpr (detail::inheritsBaseRenderImage<T>()) {
    component->wants_ &= static_cast<std::uint8_t>(~Component::kWantsRenderImage);
  }
  return static_cast<T&>(attach(std::move(component), &SceneObject::cloneAs<T>, typeid(T)));
}

template <class T>
T* SceneObject::as(Component& c, ComponentTypes* types) {
  const auto convert = [](Component& from) -> T* {
    if constexpr (requires { static_cast<T*>(&from); }) {
      return static_cast<T*>(&from);
    } else {
      return dynamic_cast<T*>(&from);  // a class beside Component, or a virtual base
    }
  };
  const std::type_info* made = c.type_;
  if (made == nullptr || types == nullptr) return dynamic_cast<T*>(&c);
  const std::type_info* asked = &typeid(T);
  if (made == asked) return convert(c);
  if (c.lastAsked_ != asked) {
    ComponentTypes::Answer answer = types->find(made, asked);
    if (answer == ComponentTypes::Answer::Unknown) {
      bool yes = true;  // every component is a Component
      if constexpr (!std::is_base_of_v<T, Component>) yes = dynamic_cast<T*>(&c) != nullptr;
      types->remember(made, asked, yes);
      answer = yes ? ComponentTypes::Answer::Yes : ComponentTypes::Answer::No;
    }
    c.lastAsked_ = asked;
    c.lastAnswer_ = answer == ComponentTypes::Answer::Yes;
  }
  return c.lastAnswer_ ? convert(c) : nullptr;
}

template <class T>
T* SceneObject::getComponent() const {
  ComponentTypes* types = componentTypes();
  for (const auto& c : components_) {
    if (auto* t = as<T>(*c, types); t && c->isAlive()) return t;
  }
  return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
  ComponentTypes* types = componentTypes();
  for (const auto& c : components_) {
    if (auto* t = as<T>(*c, types); t && c->isAlive()) out.push_back(t);
  }
}

void SceneObject::forEachInTree(bool includeInactive, const auto& fn) const {
  // Templates never run, so their own active flags stand in for the hierarchy's.
  const bool active = template_ ? activeSelf_ : activeInHierarchy_;
  if (!includeInactive && !active) return;
  if (!fn(*this)) return;
  for (Transform* child : detail::childrenOf(*transform_)) {
    detail::objectOf(*child).forEachInTree(includeInactive, fn);
  }
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  forEachInTree(includeInactive, [&](const SceneObject& o) {
    if (!found) found = o.getComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  forEachInTree(includeInactive, [&](const SceneObject& o) {
    o.getComponents<T>(out);
    return true;
  });
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const Transform* t = transform_; t != nullptr; t = detail::parentOf(*t)) {
    if (auto* found = detail::objectOf(*t).template getComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return owner_->getComponentInChildren<T>(includeInactive);
}
template <class T>
void Component::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  owner_->getComponentsInChildren<T>(out, includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
  return owner_->getComponentInParent<T>();
}

template <class T>
void Component::onMessage(std::string name, void (T::*handler)()) {
  messageHandlers_.push_back({std::move(name), [handler](Component& self, const MessageArg&) {
                                (static_cast<T&>(self).*handler)();
                                return true;
                              }});
}
template <class T, class A>
void Component::onMessage(std::string name, void (T::*handler)(A)) {
  using Value = std::remove_cvref_t<A>;
  messageHandlers_.push_back({std::move(name), [handler](Component& self, const MessageArg& arg) {
                                Value value{};
                                if (!detail::messageValue(arg, value)) return false;
                                (static_cast<T&>(self).*handler)(value);
                                return true;
                              }});
}

}  // namespace engine
