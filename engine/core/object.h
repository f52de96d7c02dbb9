// Engine objects: identity, name and hide flags, and the weak references through which
// components point at each other. A reference reads as absent once its object is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace engine {

class World;
class Object;

// Stored and reported only; nothing in the engine acts on them.
enum class HideFlags : std::uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool hasFlag(HideFlags set, HideFlags flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) ==
         static_cast<std::uint32_t>(flag);
}

namespace detail {

// The one place a live object is reachable from; references share it and the engine clears it
// when the object is destroyed.
struct Anchor {
  Object* object = nullptr;
};

// Active while Instantiate copies a hierarchy: copied references that point into the copied
// hierarchy are redirected to the copies' anchors.
struct CloneContext {
  std::unordered_map<const Anchor*, std::shared_ptr<Anchor>> remap;
  std::shared_ptr<Anchor> lookup(const std::shared_ptr<Anchor>& from) const;
};
CloneContext*& activeCloneContext();

}  // namespace detail

class Object {
 public:
  Object();
  // A copy is a new object with the same name and flags (Instantiate uses it).
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int instanceId() const { return id_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  HideFlags hideFlags() const { return hideFlags_; }
  void setHideFlags(HideFlags flags) { hideFlags_ = flags; }

  // The world that owns this object; valid for every registered object.
  World& world() const { return *world_; }
  bool isRegistered() const { return world_ != nullptr; }
  // False from the moment the engine destroys the object (references then read as absent).
  bool isAlive() const { return anchor_->object != nullptr; }

  const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }

 private:
  friend class World;

  std::string name_;
  HideFlags hideFlags_ = HideFlags::None;
  World* world_ = nullptr;
  int id_ = 0;
  std::size_t slot_ = 0;  // index in the world's registry, for objects the world owns directly
  std::shared_ptr<detail::Anchor> anchor_;
};

// A weak reference to an engine object of type T.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads like a null pointer
  Ref(T* object) : anchor_(object ? object->anchor() : nullptr) {}  // NOLINT
  Ref(T& object) : anchor_(object.anchor()) {}                      // NOLINT

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : anchor_(other.anchor_) {}  // NOLINT

  Ref(const Ref& other) : anchor_(remapped(other.anchor_)) {}
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref& other) {
    anchor_ = remapped(other.anchor_);
    return *this;
  }
  Ref& operator=(Ref&&) noexcept = default;

  T* get() const {
    if (!anchor_ || anchor_->object == nullptr) return nullptr;
    return static_cast<T*>(anchor_->object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { anchor_.reset(); }

  // Same target (or both absent, destroyed counting as absent).
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  template <class U>
  friend class Ref;

  static std::shared_ptr<detail::Anchor> remapped(const std::shared_ptr<detail::Anchor>& a) {
    if (auto* ctx = detail::activeCloneContext(); ctx != nullptr && a) return ctx->lookup(a);
    return a;
  }

  std::shared_ptr<detail::Anchor> anchor_;
};

// Checked downcast of a reference.
template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace engine
