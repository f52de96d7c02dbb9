/*
 * Carries components from attachment through their callbacks to release, and moves the clock
 * forward one frame at a time. awaken is the gate into the running world: attachment, activation,
 * a closing build scope and instantiation lead there, and it queues the component for its start
 * and for the callback lists that step walks. Destruction has two phases: flags, callbacks and
 * cleared anchors come at once, while the memory waits in graveyards because lists and loops still
 * hold raw pointers. Those pointers are purged before the release that ends the frame.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
constexpr int kMaxPhysicsStepsPerFrame = 16;
// Fixed steps are counted in double time; the slack keeps an exact multiple from being missed.
constexpr double kFixedStepSlack = 1e-9;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Callback lists

void World::CallbackList::merge() {
  // Keeps items sorted by order_. Newcomers usually have the highest order and are appended; one
  // awakened late goes to its place, so 5 joining 3, 7, 9 lands between 3 and 7.
  if (pending.empty()) return;
  auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
  for (Component* c : pending) {
    if (items.empty() || items.back()->order_ < c->order_) {
      items.push_back(c);
    } else {
      items.insert(std::upper_bound(items.begin(), items.end(), c, byOrder), c);
    }
  }
  pending.clear();
}

// Must not run while runList walks the same list, since erasing shifts the indices. The want bit
// is not tested on pending entries; those are judged once merged.
void World::CallbackList::compact(std::uint8_t wantBit) {
  if (!dirty) return;
  dirty = false;
  std::erase_if(items, [wantBit](const Component* c) {
    return c->destroying_ || (c->wants_ & wantBit) == 0;
  });
  std::erase_if(pending, [](const Component* c) { return c->destroying_; });
}

template <class F>
void World::runList(CallbackList& list, std::uint8_t wantBit, F&& call) {
  list.merge();
  // Components created during the loop join at the next merge, so the index walk is stable.
  auto& items = list.items;
  for (std::size_t i = 0, n = items.size(); i < n; ++i) {
    // The pointer stays valid even if the call destroys the component, because its memory waits in
    // the graveyard; that is why wants_ can be read again afterwards.
    Component* c = items[i];
    if ((c->wants_ & wantBit) == 0 || c->blocked_ != 0) continue;
    call(*c);
    if ((c->wants_ & wantBit) == 0) list.dirty = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Construction and services

World::World(Platform platform) : platform_(std::move(platform)) {
  if (!platform_.dataPath.empty()) {
    application_.setStreamingAssetsPath(platform_.dataPath + "/StreamingAssets");
  }
}

World::~World() {
  // Destruction callbacks and destructors run first, while sequences, the main-thread queue and
  // the services still exist for them to use.
  tearingDown_ = true;
  destroyAll();
  freeGraveyard();
  sequences_.clear();
  mainThread_.clear();
  // Services go last, newest first: components that used them are gone by now.
  while (!services_.empty()) services_.pop_back();
}

void World::addSystem(System* system) {
  // upper_bound puts a system after those of equal order, so ties run in the order they were
  // added.
  systems_.insert(
      std::upper_bound(systems_.begin(), systems_.end(), system,
                       [](const System* a, const System* b) { return a->order() < b->order(); }),
      system);
}

// ---------------------------------------------------------------------------------------------
// Registry

void World::registerOwned(std::unique_ptr<Object> object) {
  object->world_ = this;
  if (object->anchor_->id == 0) object->anchor_->id = nextId_++;  // copies are numbered already
  // The most recently freed slot is reused first, so positions in owned_ do not follow creation
  // order. The slot stored in the object lets unregisterOwned find it without a search.
  std::size_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = owned_.size();
    owned_.emplace_back();
  }
  object->slot_ = slot;
  owned_[slot] = std::move(object);
  ++ownedCount_;
}

// Moves ownership to the caller and leaves a null slot, so other objects keep their indices.
// Returns null and leaves out untouched when the slot does not hold this object, as after an
// earlier unregistration.
Object* World::unregisterOwned(Object& object, std::unique_ptr<Object>* out) {
  std::size_t slot = object.slot_;
  if (slot >= owned_.size() || owned_[slot].get() != &object) return nullptr;
  *out = std::move(owned_[slot]);
  freeSlots_.push_back(slot);
  --ownedCount_;
  return out->get();
}

std::size_t World::objectCount() const { return ownedCount_; }

SceneObject& World::createObject(std::string name, Transform* parent) {
  auto object = std::make_unique<SceneObject>();
  SceneObject& o = *object;
  o.setName(std::move(name));
  registerOwned(std::move(object));
  // The transform already exists at this point and does not pass through componentAttached, so it
  // gets its world, id and order here. If the object takes id 5, the transform takes 6.
  o.transform_->world_ = this;
  o.transform_->anchor_->id = nextId_++;
  o.transform_->order_ = nextOrder_++;
  if (parent) {
    o.template_ = parent->sceneObject().template_;
    parent->attachChild(*o.transform_);
    o.transform_->parent_ = parent;
  }
  if (!o.template_) {
    const bool parentActive = !parent || parent->sceneObject().activeInHierarchy_;
    o.setActiveInHierarchy(parentActive && o.activeSelf_);
  }
  return o;
}

SceneObject& World::createTemplate(std::string name) {
  SceneObject& o = createObject(std::move(name));
  // Set right after creation, before components are added: componentAttached then numbers them
  // without waking them, and createObject hands the flag on to children.
  o.template_ = true;
  o.setActiveInHierarchy(false);
  return o;
}

// Needs owner_ to be set. On an inactive live object outside a build scope nothing is queued;
// propagateActive wakes the component when the object turns active.
void World::componentAttached(Component& c) {
  c.world_ = this;
  hierarchyTouched();
  c.anchor_->id = nextId_++;
  c.order_ = nextOrder_++;
  SceneObject& o = *c.owner_;
  if (o.template_) return;
  if (buildDepth_ > 0) {
    buildPending_.push_back(&c);
  } else if (o.activeInHierarchy_) {
    awaken(c);
  }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle callbacks

void World::awaken(Component& c) {
  if (c.awoken_ || c.destroying_) return;
  // Set before awake() so that a callback leading back here cannot wake the component twice.
  c.awoken_ = true;
  if (dynamic_cast<Transform*>(&c) == nullptr) {
    // Joins the four lists whatever it implements; the want bits sort that out in runList and
    // compact. Transforms stay out of the lists and the start queue.
    updateList_.pending.push_back(&c);
    lateList_.pending.push_back(&c);
    fixedList_.pending.push_back(&c);
    guiList_.pending.push_back(&c);
    pendingStart_.push_back(&c);
  }
  c.awake();
  // Tested again because awake() may have disabled or destroyed the component or deactivated its
  // object.
  if (c.enabled_ && !c.destroying_ && c.owner_->activeInHierarchy_) callEnable(c);
}

// enableCalled_ pairs onEnable with onDisable: enabling twice in a row gives one onEnable. The
// flag changes before the callback, so a callback that toggles the component sees the current
// state.
void World::callEnable(Component& c) {
  if (c.enableCalled_) return;
  c.enableCalled_ = true;
  c.onEnable();
}

void World::callDisable(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.onDisable();
}

// On a component not yet awake or on an inactive object, this just records the wish; awaken or
// propagateActive acts on it later.
void World::setEnabled(Component& c, bool enabled) {
  c.enabled_ = enabled;
  c.refreshBlocked();
  if (!c.awoken_ || c.destroying_ || !c.owner_->activeInHierarchy_) return;
  if (enabled) {
    callEnable(c);
  } else {
    callDisable(c);
  }
}

// activeSelf_ is the object's own switch, activeInHierarchy_ the result with its ancestors.
// Switching on a child of an inactive parent stores the switch without callbacks, and the parent's
// activation reaches it later.
void World::setActive(SceneObject& o, bool active) {
  if (o.activeSelf_ == active) return;
  o.activeSelf_ = active;
  hierarchyTouched();
  if (o.template_) return;
  Transform* parent = o.transform_->parent_;
  const bool parentActive = !parent || parent->sceneObject().activeInHierarchy_;
  const bool now = active && parentActive;
  if (now != o.activeInHierarchy_) propagateActive(o, now);
}

void World::propagateActive(SceneObject& o, bool active) {
  o.setActiveInHierarchy(active);
  // Callbacks may add or destroy components: walk by index. Inside a scene builder's scope,
  // components not yet created wait for its end; those already created (instantiated copies,
  // objects from before the scope) are enabled and disabled at once.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroying_) continue;
    if (active) {
      if (c.awoken_) {
        if (c.enabled_) callEnable(c);
      } else if (buildDepth_ > 0) {
        buildPending_.push_back(&c);
      } else {
        awaken(c);
      }
    } else {
      callDisable(c);
      // Deactivation and destruction stop a component's sequences here; setEnabled(false) does
      // not.
      sequences_.stopAll(c);
    }
    // The nested call has already brought components and children to the newer state, so going on
    // would apply a stale one.
    if (o.activeInHierarchy_ != active) return;  // a callback flipped it back
  }
  // A copy of the list, because callbacks may reparent or destroy children during the walk; the
  // check below skips those that left.
  auto children = o.transform_->children();
  for (Transform* child : children) {
    SceneObject& co = child->sceneObject();
    if (co.destroying_ || child->parent_ != o.transform_) continue;
    const bool childNow = active && co.activeSelf_;
    // Descends where the state really changes. A child switched off by itself stays inactive under
    // an activated parent, and its subtree is left alone.
    if (childNow != co.activeInHierarchy_) propagateActive(co, childNow);
  }
}

// Expects parent_ to hold the new parent already. Components to notify are collected first, since
// their callbacks may alter the tree being walked.
void World::hierarchyChanged(Transform& moved) {
  SceneObject& o = moved.sceneObject();
  if (o.template_) return;
  Transform* parent = moved.parent_;
  const bool now = o.activeSelf_ && (!parent || parent->sceneObject().activeInHierarchy_);
  if (buildDepth_ == 0) {
    std::vector<Component*> notify;
    o.forEachInTree(true, [&](const SceneObject& so) {
      for (const auto& c : so.components_) {
        if (c->awoken_ && !c->destroying_) notify.push_back(c.get());
      }
      return true;
    });
    for (Component* c : notify) {
      if (!c->destroying_) c->onTransformParentChanged();
    }
  }
  if (now != o.activeInHierarchy_) propagateActive(o, now);
}

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }

World::BuildScope::~BuildScope() {
  // Scopes nest; the outermost one does the waking.
  if (--world_.buildDepth_ > 0) return;
  // The depth is zero by now, so components added by these callbacks wake at once instead of
  // joining this batch.
  auto pending = std::move(world_.buildPending_);
  world_.buildPending_.clear();
  // propagateActive can queue older components after newer ones, or the same one twice. Sorting
  // restores creation order, and awaken ignores the repeat.
  std::sort(pending.begin(), pending.end(),
            [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  for (Component* c : pending) {
    if (!c->destroying_ && c->owner_->activeInHierarchy_ && !c->owner_->template_) {
      world_.awaken(*c);
    }
  }
}

void World::runStarts() {
  if (pendingStart_.empty()) return;
  // Swap into a reused buffer: starts may add components, which then wait for the next frame.
  startBatch_.swap(pendingStart_);
  pendingStart_.clear();
  // Compacts the waiting entries in place: of three with the second disabled, that one moves to
  // index 0 and kept ends at 1. Components queued by the starts are appended behind it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < startBatch_.size(); ++i) {
    Component* c = startBatch_[i];
    if (c->destroying_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      startBatch_[kept++] = c;  // disabled: waits until it is enabled
      continue;
    }
    // Set before start() so that it runs once, and before refreshBlocked() so that runList
    // consults an up-to-date blocked_.
    c->started_ = true;
    c->refreshBlocked();
    c->start();
  }
  startBatch_.resize(kept);
  startBatch_.insert(startBatch_.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(startBatch_);
  startBatch_.clear();
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::step(float dt) {
  time_.frameCount_ += 1;
  // Game time advances by the clamped value, real time by the full one: with a maximum of 0.1, a
  // dt of 0.5 adds 0.1 to time_ and 0.5 to realtime_.
  time_.deltaTime_ = std::min(dt, time_.maximumDeltaTime_);
  time_.time_ += time_.deltaTime_;
  time_.realtime_ += dt;

  // 1. Physics steps.
  time_.fixedAccumulator_ += time_.deltaTime_;
  const double fixedDt = time_.fixedDeltaTime_;
  int steps = 0;
  // The remainder carries over: with a fixed step of 0.02, a frame of 0.05 runs two steps and
  // leaves 0.01, so the next such frame runs three.
  while (time_.fixedAccumulator_ + kFixedStepSlack >= fixedDt && steps < kMaxPhysicsStepsPerFrame) {
    time_.fixedAccumulator_ -= fixedDt;
    time_.fixedTime_ += fixedDt;
    time_.inFixedStep_ = true;
    runList(fixedList_, Component::kWantsFixedUpdate, [](Component& c) { c.fixedUpdate(); });
    for (System* s : systems_) s->fixedStep(time_.fixedDeltaTime_);
    time_.inFixedStep_ = false;
    ++steps;
  }
  // Drops the backlog so that one slow frame does not burden the following ones. With a step of
  // 0.02, a frame simulates at most 0.32 seconds.
  if (steps == kMaxPhysicsStepsPerFrame) time_.fixedAccumulator_ = 0;

  // 2. Input.
  for (System* s : systems_) s->sampleInput();

  // 3. First-frame callbacks.
  runStarts();

  // 4. Per-frame callbacks.
  runList(updateList_, Component::kWantsUpdate, [](Component& c) { c.update(); });

  // 5. Sequences and main-thread continuations.
  sequences_.resumeDue();
  mainThread_.drain();

  // 6. Late callbacks, then animation: clips and the inverse-kinematics pass see where the late
  // callbacks left the rigs.
  runList(lateList_, Component::kWantsLateUpdate, [](Component& c) { c.lateUpdate(); });
  for (System* s : systems_) s->animate();

  // 7. Rendering and the GUI pass.
  for (System* s : systems_) s->render();
  runList(guiList_, Component::kWantsGUI, [](Component& c) { c.onGUI(); });

  // 8. End of frame.
  for (System* s : systems_) s->endOfFrame();
  processDestroys(false);
  if (scenes_.pending_ >= 0) {
    int index = scenes_.pending_;
    // Cleared before loading, so a load requested by the old scene's destruction callbacks or by
    // the builder is kept for the next frame.
    scenes_.pending_ = -1;
    loadSceneNow(index);
  }
  updateList_.compact(Component::kWantsUpdate);
  lateList_.compact(Component::kWantsLateUpdate);
  fixedList_.compact(Component::kWantsFixedUpdate);
  guiList_.compact(Component::kWantsGUI);
  // Last, because callbacks and loops earlier in the frame may still hold pointers to what was
  // destroyed.
  freeGraveyard();
}

// A bad index is logged and leaves the current scene as it is. Otherwise templates and assets go
// along with the scene objects, and the new components wake when scope closes on return.
void World::loadSceneNow(int index) {
  if (index < 0 || index >= scenes_.sceneCount()) {
    logger_.error("Scene with build index " + std::to_string(index) + " is not in the build list");
    return;
  }
  destroyAll();
  scenes_.active_ = index;
  BuildScope scope(*this);
  scenes_.scenes_[static_cast<std::size_t>(index)].builder(*this);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::destroy(Object& object, float delay) {
  // The queue holds a reference, so an object destroyed before its time, or queued twice, resolves
  // to null when due and is skipped.
  if (!object.isAlive()) return;
  destroyQueue_.push_back({Ref<Object>(object), time_.timeAsDouble() + delay});
}

void World::processDestroys(bool all) {
  if (destroyQueue_.empty()) return;
  const double now = time_.timeAsDouble() + Time::kWaitTolerance;
  // Destruction callbacks may ask for more destroys: they join the walk (index and size are
  // read afresh) and are carried out in this same pass. Entries not yet due move to the front.
  std::size_t kept = 0;
  // With entries waiting, due, waiting, the third moves to index 1 and the queue shrinks to two.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    if (!all && destroyQueue_[i].dueTime > now) {
      if (kept != i) destroyQueue_[kept] = std::move(destroyQueue_[i]);
      ++kept;
      continue;
    }
    // Moved out first: a callback may add to the queue and reallocate it under a reference into
    // it.
    const Ref<Object> target = std::move(destroyQueue_[i].object);
    if (Object* o = target.get()) destroyImmediate(*o);
  }
  destroyQueue_.resize(kept);
}

void World::destroyImmediate(Object& object) {
  if (!object.isAlive()) return;
  if (auto* so = dynamic_cast<SceneObject*>(&object)) {
    destroyTree(*so);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (dynamic_cast<Transform*>(c) != nullptr) {
      logger_.error("Destroying a transform is not allowed; destroy its scene object instead");
      return;
    }
    destroyComponent(*c);
  } else {
    std::unique_ptr<Object> holder;
    if (unregisterOwned(object, &holder)) {
      // Clearing the anchor makes references to the object resolve to null while its memory still
      // waits in the graveyard.
      holder->anchor()->object = nullptr;
      graveyard_.push_back(std::move(holder));
    }
  }
}

void World::destroyComponent(Component& c) {
  if (c.destroying_) return;
  // Raised before the callbacks, so a nested destroy returns at once and the component cannot be
  // enabled again.
  c.destroying_ = true;
  c.refreshBlocked();
  sequences_.stopAll(c);
  callDisable(c);
  // A component that was not awakened gets no onDestroy. References still resolve during the
  // callbacks, as the anchor is cleared after them.
  if (c.awoken_) c.onDestroy();
  updateList_.dirty = lateList_.dirty = fixedList_.dirty = guiList_.dirty = true;
  c.anchor()->object = nullptr;
  hierarchyTouched();
  // Searched after the callbacks, since they may have changed the owner's component list.
  auto& list = c.owner_->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      componentGraveyard_.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

void World::destroyTree(SceneObject& root) {
  if (root.destroying_) return;
  std::vector<SceneObject*> tree;
  root.forEachInTree(true, [&](const SceneObject& so) {
    tree.push_back(const_cast<SceneObject*>(&so));
    return true;
  });
  // The whole tree is flagged before the first callback, so destroying another member from within
  // one does nothing.
  for (SceneObject* so : tree) so->destroying_ = true;
  for (SceneObject* so : tree) {
    for (std::size_t i = 0; i < so->components_.size(); ++i) {
      Component& c = *so->components_[i];
      if (c.destroying_) continue;
      c.destroying_ = true;
      c.refreshBlocked();
      sequences_.stopAll(c);
      callDisable(c);
      if (c.awoken_) c.onDestroy();
    }
  }
  updateList_.dirty = lateList_.dirty = fixedList_.dirty = guiList_.dirty = true;
  // Detached after the callbacks, which therefore still see the parent.
  if (Transform* parent = root.transform_->parent_) {
    parent->detachChild(*root.transform_);
    root.transform_->parent_ = nullptr;
  }
  hierarchyTouched();
  // A separate pass: during onDestroy, objects of the tree can still reach one another through
  // references.
  for (SceneObject* so : tree) {
    for (auto& c : so->components_) c->anchor()->object = nullptr;
    so->anchor()->object = nullptr;
    std::unique_ptr<Object> holder;
    if (unregisterOwned(*so, &holder)) graveyard_.push_back(std::move(holder));
  }
}

void World::destroyAll() {
  processDestroys(true);
  destroyQueue_.clear();
  // Walked by index because destruction callbacks may create objects and reallocate owned_.
  for (std::size_t i = 0; i < owned_.size(); ++i) {
    Object* o = owned_[i].get();
    if (!o || !o->isAlive()) continue;
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
      if (so->transform_->parent_ != nullptr) continue;  // goes with its root
      destroyTree(*so);
    } else {
      destroyImmediate(*o);
    }
  }
  buildPending_.clear();
}

void World::freeGraveyard() {
  if (graveyard_.empty() && componentGraveyard_.empty()) return;
  // Forces the purge so that no list keeps a pointer to a component about to be freed.
  for (CallbackList* l : {&updateList_, &lateList_, &fixedList_, &guiList_}) {
    l->dirty = true;
  }
  updateList_.compact(Component::kWantsUpdate);
  lateList_.compact(Component::kWantsLateUpdate);
  fixedList_.compact(Component::kWantsFixedUpdate);
  guiList_.compact(Component::kWantsGUI);
  std::erase_if(pendingStart_, [](const Component* c) { return c->destroying_; });
  std::erase_if(buildPending_, [](const Component* c) { return c->destroying_; });
  // Freeing may run destructors that destroy further objects; keep going until quiet.
  while (!graveyard_.empty() || !componentGraveyard_.empty()) {
    // Moved into locals, which release their contents at the end of the round, so destructors can
    // add to the member lists without disturbing the ones being freed.
    auto objects = std::move(graveyard_);
    auto components = std::move(componentGraveyard_);
    graveyard_.clear();
    componentGraveyard_.clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Instantiate

SceneObject& World::cloneTree(const SceneObject& original, std::vector<Component*>& created) {
  std::vector<const SceneObject*> sources;
  original.forEachInTree(true, [&](const SceneObject& so) {
    sources.push_back(&so);
    return true;
  });

  // The copies' identities exist before anything is copied, numbered in the originals' order, so
  // that a copied container keyed by references into the copy holds its keys where they belong.
  std::vector<const detail::Anchor*> originals;
  for (const SceneObject* so : sources) {
    originals.push_back(so->anchor().get());
    for (const auto& c : so->components_) originals.push_back(c->anchor().get());
  }
  // Sorting by id keeps the relative order: originals 4, 9, 7 with nextId_ at 20 become 20, 22,
  // 21.
  std::sort(originals.begin(), originals.end(),
            [](const detail::Anchor* a, const detail::Anchor* b) { return a->id < b->id; });
  detail::CloneContext ctx;
  for (const detail::Anchor* a : originals) {
    auto made = std::make_shared<detail::Anchor>();
    made->id = nextId_++;
    ctx.remap[a] = std::move(made);
  }

  std::vector<std::unique_ptr<SceneObject>> copies;
  copies.reserve(sources.size());
  {
    // Active while the copy constructors run, so references they copy can be looked up in remap.
    // The previous context is restored afterwards for nested cloning.
    auto& active = detail::activeCloneContext();
    detail::CloneContext* previous = active;
    active = &ctx;
    for (const SceneObject* so : sources) {
      auto copy = std::make_unique<SceneObject>(*so);
      for (const auto& c : so->components_) {
        if (c->destroying_) continue;
        // A component without a cloner is taken to be a transform, so other kinds must have
        // cloner_ set before they are cloned.
        std::unique_ptr<Component> cc(c->cloner_ ? c->cloner_(*c)
                                                 : new Transform(static_cast<Transform&>(*c)));
        cc->owner_ = copy.get();
        if (auto* t = dynamic_cast<Transform*>(cc.get())) copy->transform_ = t;
        copy->components_.push_back(std::move(cc));
      }
      copies.push_back(std::move(copy));
    }
    active = previous;
  }

  // Rebuild the hierarchy among the copies.
  for (std::size_t i = 1; i < sources.size(); ++i) {
    const Transform* srcParent = sources[i]->transform_->parent_;
    for (std::size_t j = 0; j < i; ++j) {
      if (sources[j]->transform_ == srcParent) {
        copies[j]->transform_->attachChild(*copies[i]->transform_);
        copies[i]->transform_->parent_ = copies[j]->transform_;
        break;
      }
    }
  }

  SceneObject& root = *copies[0];
  for (auto& copy : copies) {
    SceneObject* so = copy.get();
    // A copy of a template is a live object.
    so->template_ = false;
    registerOwned(std::move(copy));
    for (auto& c : so->components_) {
      c->world_ = this;
      c->order_ = nextOrder_++;
      if (c.get() != so->transform_) created.push_back(c.get());
    }
  }
  // Added to the root's name alone; copying a copy adds it again.
  root.setName(root.name() + "(Clone)");
  return root;
}

SceneObject& World::copyHierarchy(const SceneObject& original, Transform* parent, bool worldSpace,
                                  std::vector<Component*>& created) {
  const Vector3 worldPos = original.transform_->position();
  const Quaternion worldRot = original.transform_->rotation();
  SceneObject& root = cloneTree(original, created);
  Transform& t = *root.transform_;
  // Under a parent without worldSpace the local pose is kept. A root original copied to the root
  // needs no adjustment, as its local and world poses agree.
  if (parent) {
    t.parent_ = parent;
    parent->attachChild(t);
    if (worldSpace) t.setPositionAndRotation(worldPos, worldRot);
  } else if (original.transform_->parent_ != nullptr) {
    // A copy of a child lands at the root with the original's world pose.
    t.setPositionAndRotation(worldPos, worldRot);
  }
  // Needed when the local pose was kept: the new parent still changes the world values.
  t.markDirty();
  const bool parentActive = !parent || parent->sceneObject().activeInHierarchy_;
  root.forEachInTree(true, [&](const SceneObject& so) {
    auto& o = const_cast<SceneObject&>(so);
    const Transform* p = o.transform_->parent_;
    // Parents are visited before children, so the parent's flag is already final. Flags are set
    // without callbacks; awakenCopies runs those.
    const bool above = (&o == &root) ? parentActive : p->sceneObject().activeInHierarchy_;
    o.setActiveInHierarchy(above && o.activeSelf_);
    return true;
  });
  return root;
}

void World::awakenCopies(const std::vector<Component*>& created) {
  // In creation order, which is the copies' order in the hierarchy. Inside a scene builder's
  // scope too: the copy is complete when instantiate returns.
  for (Component* c : created) {
    // Checked for each copy because the awake() of an earlier one may destroy or deactivate a
    // later one. Copies on inactive objects wake on activation.
    if (!c->destroying_ && c->owner_->activeInHierarchy_ && !c->owner_->template_) awaken(*c);
  }
}

SceneObject& World::instantiate(const SceneObject& original, Transform* parent, bool worldSpace) {
  std::vector<Component*> created;
  SceneObject& root = copyHierarchy(original, parent, worldSpace, created);
  awakenCopies(created);
  return root;
}

SceneObject& World::instantiate(const SceneObject& original, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
  std::vector<Component*> created;
  SceneObject& root = copyHierarchy(original, parent, false, created);
  // A world pose, even under a parent. It is set before the callbacks, so awake() already sees the
  // final place.
  root.transform().setPositionAndRotation(position, rotation);
  awakenCopies(created);
  return root;
}

// ---------------------------------------------------------------------------------------------
// Lookup

SceneObject* World::find(std::string_view name) const {
  // Searches in slot order, so among objects of the same name the oldest need not come first. Free
  // slots fail the cast, and templates are excluded by being inactive.
  for (const auto& o : owned_) {
    auto* so = dynamic_cast<SceneObject*>(o.get());
    if (so && so->isAlive() && so->activeInHierarchy_ && so->name() == name) return so;
  }
  return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
  for (const auto& o : owned_) {
    auto* so = dynamic_cast<SceneObject*>(o.get());
    if (so && so->isAlive() && so->activeInHierarchy_ && so->tag_ == tag) return so;
  }
  return nullptr;
}

// Appends to out without clearing it.
void World::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  for (const auto& o : owned_) {
    auto* so = dynamic_cast<SceneObject*>(o.get());
    if (so && so->isAlive() && so->activeInHierarchy_ && so->tag_ == tag) out.push_back(so);
  }
}

}  // namespace engine
