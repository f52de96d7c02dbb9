/*
 * Builds scene objects and keeps their components in step with them. Attaching a component or
 * changing the hierarchy's active state copies that state into the components, and a registered
 * object then tells its world. Outside a world only the object's own data changes.
 */
#include "engine/core/scene_object.h"

#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject() {
  setName("Object");
  // Stored directly rather than through attach, so the transform is always components_[0] and gets
  // no cloner.
  auto transform = std::make_unique<Transform>();
  transform_ = transform.get();
  transform_->owner_ = this;
  transform_->type_ = &typeid(Transform);
  components_.push_back(std::move(transform));
}

// The copy starts with a null transform_, no components and inactive in the hierarchy; transform()
// must wait until these are filled in.
SceneObject::SceneObject(const SceneObject& other)
    : Object(other), tag_(other.tag_), layer_(other.layer_), activeSelf_(other.activeSelf_) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
  if (isRegistered()) {
    world().setActive(*this, active);
  } else {
    activeSelf_ = active;
  }
}

Component& SceneObject::attach(std::unique_ptr<Component> component,
                               Component* (*cloner)(const Component&), const std::type_info& type) {
  // Taken before the move below empties the pointer.
  Component& c = *component;
  c.owner_ = this;
  c.cloner_ = cloner;
  c.type_ = &type;
  c.ownerActive_ = activeInHierarchy_;
  c.refreshBlocked();
  components_.push_back(std::move(component));
  // Comes last, so the world sees a component already owned, typed and listed.
  if (isRegistered()) world().componentAttached(c);
  return c;
}

void SceneObject::setActiveInHierarchy(bool active) {
  activeInHierarchy_ = active;
  for (auto& c : components_) {
    c->ownerActive_ = active;
    c->refreshBlocked();
  }
  if (isRegistered()) world().hierarchyTouched();
}

ComponentTypes* SceneObject::componentTypes() const {
  return isRegistered() ? &world().componentTypes() : nullptr;
}

void SceneObject::sendMessage(std::string_view name, const MessageArg& arg) {
  // Handlers may add components; walk by index.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->isAlive()) c->receiveMessage(name, arg);
  }
}

}  // namespace engine

namespace engine::detail {
const std::vector<Transform*>& childrenOf(const Transform& t) { return t.children(); }
const Transform* parentOf(const Transform& t) { return t.parent(); }
const SceneObject& objectOf(const Transform& t) { return t.sceneObject(); }
}  // namespace engine::detail
