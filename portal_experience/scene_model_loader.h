// The room loader: on its first frame it asks the room scene model service for the user's rooms,
// builds a scene object per room and per anchor from two templates, picks the ceiling plane
// nearest the user as the portal anchor, sets the room bounds from it and moves the portal there.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "xr/scene_model/anchor.h"

class SceneModelLoader : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> SceneObjectPrefab;  // anchors whose labels contain "Ceiling"
  engine::Ref<engine::SceneObject> SceneObjectPrefab_Overlay;  // every other anchor
  // Set by the scene.
  engine::Ref<engine::Transform> _trackingSpace;
  bool _loadMeshes = false;
  bool _loadPlanes = true;
  bool _loadVolumes = true;
  engine::Ref<engine::Transform> Portal;
  engine::Ref<engine::Transform> PortalAnchorPoint;

 protected:
  void start() override;

 private:
  engine::Task<void> LoadSceneModel();
  engine::Task<bool> HasQueryableSceneModel();
  engine::Task<void> loadRoom(xr::Anchor room);
  engine::Task<void> CreateSceneObjects(engine::Ref<engine::SceneObject> roomGameObject,
                                        std::vector<xr::Anchor> anchors);
  engine::Task<void> createAnchorObject(engine::Ref<engine::SceneObject> roomGameObject,
                                        xr::Anchor anchor);
  void ceilingPass(engine::SceneObject& room);
  static std::string labelText(const xr::Anchor& anchor);
};
