// The running engine: it owns every object, runs the frame loop and the component callbacks,
// carries out deferred destroys and scene loads, and holds the engine's services (physics,
// audio, input, rendering, the headset runtime), which hook into the frame as systems.
//
// One frame, in order: physics steps (physics-step callbacks, then each system's fixed step);
// input; first-frame callbacks; per-frame callbacks; sequences and main-thread continuations;
// late per-frame callbacks, then animation (clips and the inverse-kinematics pass); rendering and
// the GUI pass; end of frame (deferred destroys, then a requested scene load).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/logger.h"
#include "engine/core/platform.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

// A service's hooks into the frame; the world calls them in ascending `order()`.
class System {
 public:
  virtual ~System() = default;
  virtual int order() const { return 0; }
  virtual void fixedStep(float /*dt*/) {}  // after the physics-step callbacks of one step
  virtual void sampleInput() {}
  virtual void animate() {}  // clips and the inverse-kinematics pass, after the late callbacks
  virtual void render() {}
  virtual void endOfFrame() {}  // before deferred destroys
};

class World {
 public:
  // The application's streaming path is the platform's dataPath/StreamingAssets.
  explicit World(Platform platform = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Platform& platform() const { return platform_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Logger& logger() { return logger_; }
  Application& application() { return application_; }
  Layers& layers() { return layers_; }
  SceneManager& scenes() { return scenes_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  SequenceScheduler& sequences() { return sequences_; }
  // What component lookups by type have learnt about the component classes.
  ComponentTypes& componentTypes() { return componentTypes_; }
  // Changes whenever an object joins or leaves a parent, turns active or inactive, or gains or
  // loses a component, so a lookup over a hierarchy can keep its answer while it stays the same.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void hierarchyTouched() { ++hierarchyVersion_; }

  // Engine services, created on first use with the world as their only argument.
  template <class T>
  T& service();
  template <class T>
  T* findService() const;

  // --- Objects ---
  // A live scene object at the root, or under `parent` (a template parent makes a template).
  SceneObject& createObject(std::string name = "Object", Transform* parent = nullptr);
  // A template root: kept outside the running scene, instantiated later.
  SceneObject& createTemplate(std::string name);
  // An asset-like object (material, mesh, clip, texture) owned by the world.
  template <class T, class... Args>
  T& createAsset(Args&&... args);

  // Copies a template or live object with its hierarchy; references into the copy are remapped.
  // Under `parent` the copy keeps the original's local pose unless `worldSpace`. The copy's
  // creation and enable callbacks run inside the call, inside a scene builder's scope too.
  SceneObject& instantiate(const SceneObject& original, Transform* parent = nullptr,
                           bool worldSpace = false);
  SceneObject& instantiate(const SceneObject& original, const Vector3& position,
                           const Quaternion& rotation, Transform* parent = nullptr);

  // Deferred to the end of the frame, or `delay` seconds of game time later (with the tolerance
  // of timed waits). Destroys asked for by destruction callbacks while the end of a frame runs
  // its destroys are carried out in that same end of frame.
  void destroy(Object& object, float delay = 0.0f);
  void destroyImmediate(Object& object);

  SceneObject* find(std::string_view name) const;  // an active object with that name
  SceneObject* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  template <class T>
  void findObjectsOfType(std::vector<T*>& out) const;
  std::size_t objectCount() const;

  // --- Frame ---
  // Runs one frame of `dt` seconds.
  void step(float dt);
  // Loads a scene of the build list now (the player's first scene, tests).
  void loadSceneNow(int index);

  // Scene building: while a scope is open, creation and enable callbacks of the objects and
  // components made in it wait for its end (instantiated copies do not wait).
  class BuildScope {
   public:
    explicit BuildScope(World& world);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& world_;
  };

  // --- Called by the core's own types ---
  void componentAttached(Component& component);
  void setActive(SceneObject& object, bool active);
  void setEnabled(Component& component, bool enabled);
  void hierarchyChanged(Transform& moved);

 private:
  struct CallbackList {
    std::vector<Component*> items;    // by creation order
    std::vector<Component*> pending;  // joined between iterations
    bool dirty = false;
    void merge();
    void compact(std::uint8_t wantBit);
  };
  struct PendingDestroy {
    Ref<Object> object;
    double dueTime;
  };
  struct ServiceEntry {
    const std::type_info* info;
    std::type_index type;
    std::shared_ptr<void> instance;
    System* system;
  };

  template <class F>
  void runList(CallbackList& list, std::uint8_t wantBit, F&& call);
  void registerOwned(std::unique_ptr<Object> object);
  Object* unregisterOwned(Object& object, std::unique_ptr<Object>* out);
  void awaken(Component& c);
  void callEnable(Component& c);
  void callDisable(Component& c);
  void propagateActive(SceneObject& o, bool active);
  void runStarts();
  void processDestroys(bool all);
  void destroyTree(SceneObject& root);
  void destroyComponent(Component& c);
  void destroyAll();
  void freeGraveyard();
  void addSystem(System* system);
  SceneObject& cloneTree(const SceneObject& original, std::vector<Component*>& created);
  // The copy in place under parent, its components not yet created (listed in `created`).
  SceneObject& copyHierarchy(const SceneObject& original, Transform* parent, bool worldSpace,
                             std::vector<Component*>& created);
  void awakenCopies(const std::vector<Component*>& created);

  Platform platform_;
  Time time_;
  Logger logger_;
  Application application_;
  Layers layers_;
  SceneManager scenes_;
  MainThreadQueue mainThread_;
  SequenceScheduler sequences_{time_};
  ComponentTypes componentTypes_;

  std::vector<ServiceEntry> services_;
  std::vector<System*> systems_;

  std::vector<std::unique_ptr<Object>> owned_;  // scene objects and assets; null = free slot
  std::vector<std::size_t> freeSlots_;
  std::size_t ownedCount_ = 0;
  std::vector<std::unique_ptr<Object>> graveyard_;  // freed at the end of the frame
  std::vector<std::unique_ptr<Component>> componentGraveyard_;

  CallbackList updateList_, lateList_, fixedList_, guiList_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startBatch_;  // scratch of runStarts, kept for its capacity
  std::vector<Component*> buildPending_;
  std::vector<PendingDestroy> destroyQueue_;

  int nextId_ = 1;
  std::int64_t nextOrder_ = 1;
  std::uint64_t hierarchyVersion_ = 1;
  int buildDepth_ = 0;
  bool tearingDown_ = false;
};

template <class T>
T* World::findService() const {
  // The same type_info object almost always: a pointer compare finds it without comparing names.
  const std::type_info* wanted = &typeid(T);
  for (const auto& e : services_) {
    if (e.info == wanted) return static_cast<T*>(e.instance.get());
  }
  for (const auto& e : services_) {
    if (e.type == std::type_index(*wanted)) return static_cast<T*>(e.instance.get());
  }
  return nullptr;
}

template <class T>
T& World::service() {
  if (T* existing = findService<T>()) return *existing;
  auto instance = std::make_shared<T>(*this);
  System* system = nullptr;
  if constexpr (std::is_base_of_v<System, T>) system = instance.get();
  services_.push_back({&typeid(T), std::type_index(typeid(T)), instance, system});
  if (system) addSystem(system);
  return *instance;
}

template <class T, class... Args>
T& World::createAsset(Args&&... args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *object;
  registerOwned(std::move(object));
  return ref;
}

template <class T>
void World::findObjectsOfType(std::vector<T*>& out) const {
  for (const auto& o : owned_) {
    if (!o || !o->isAlive()) continue;
    if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* so = dynamic_cast<SceneObject*>(o.get()); so && !so->isTemplate()) {
        so->getComponents<T>(out);
      }
    } else if (auto* t = dynamic_cast<T*>(o.get())) {
      out.push_back(t);
    }
  }
}

}  // namespace engine
