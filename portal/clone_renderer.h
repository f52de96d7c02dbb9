// Shows an object that is half-way through a portal on both sides at once: a render-only copy
// (the clone) of the object's visible hierarchy is kept hidden, and while the object is in a
// portal it stands at the mirrored place behind the partner, following the object's pose, the
// local poses of its parts and the shape of its skinned meshes. The object and its clone are
// clipped at their surfaces on the GPU ("_SectionPos", "_SectionNormal", "_DoClipping"), so what
// has passed the entry shows only at the exit. All clones hang under one holder object.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"

namespace engine {
class Mesh;
class MeshFilter;
class MeshRenderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

namespace Quendal::Luminarch {

class Portal;

class CloneRenderer : public engine::Component {
 public:
  // The holder of every clone of a world and the clone roots that exist.
  struct Statics {
    explicit Statics(engine::World& /*world*/) {}
    engine::Ref<engine::SceneObject> _cloneHolder;
    std::vector<engine::Ref<engine::SceneObject>> _clones;
  };
  static Statics& statics(engine::World& world) { return world.service<Statics>(); }

  static const engine::Quaternion halfTurn;

  CloneRenderer() = default;
  // The object to copy only: the copy builds its own clone when enabled.
  CloneRenderer(const CloneRenderer& other);

  engine::Ref<engine::SceneObject> GameObjectToClone;  // empty: this component's object

  // The physicsDriven flag does not change what either does.
  void SetIsInPortal(Quendal::Luminarch::Portal* portal, bool physicsDriven);
  void ExitPortal(Quendal::Luminarch::Portal* portal, bool physicsDriven);

  // Draws the box's twelve edges as debug lines that stay for `delay` seconds.
  static void DrawBounds(engine::World& world, const engine::Bounds& b, float delay);

  // For looking in: the clone root and the portal the object is in.
  engine::SceneObject* clone() const { return _clone.get(); }
  Quendal::Luminarch::Portal* inPortal() const;
  // The clone's counterpart of a part of the source object, or null.
  engine::Transform* cloneOf(const engine::Transform& source) const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void lateUpdate() override;

  virtual void DestroyClone();
  virtual void GenerateClone();
  virtual void CreateMeshrendererChildren(engine::SceneObject& target,
                                          const engine::SceneObject& original,
                                          engine::Transform* parent);
  virtual void CloneAnimations();
  virtual void PositionClone();

 private:
  void UpdateLayers();

  engine::Ref<engine::SceneObject> _clone;
  std::unordered_map<engine::Ref<engine::Transform>, engine::Ref<engine::Transform>> _tranforms;
  std::unordered_map<engine::Ref<engine::MeshRenderer>, engine::Ref<engine::MeshRenderer>>
      _meshRenderers;
  std::unordered_map<engine::Ref<engine::MeshRenderer>, engine::Ref<engine::MeshFilter>>
      _meshFilters;
  std::unordered_map<engine::Ref<engine::SkinnedMeshRenderer>, engine::Ref<engine::MeshRenderer>>
      _skinnedMeshRenderers;
  std::unordered_map<engine::Ref<engine::SkinnedMeshRenderer>, engine::Ref<engine::MeshFilter>>
      _skinnedMeshRendererFilters;
  std::unordered_map<engine::Ref<engine::SkinnedMeshRenderer>, engine::Ref<engine::Mesh>>
      _skinnedMeshRendererMeshes;
  engine::Ref<Quendal::Luminarch::Portal> _inPortal;
  engine::Ref<engine::Transform> _inTransform;
  engine::Ref<engine::Transform> _outTransform;
};

}  // namespace Quendal::Luminarch
