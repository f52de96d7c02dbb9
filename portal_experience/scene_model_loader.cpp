/*
 * Builds the room as a tree of tasks: one per room, and inside it one per anchor, joined with
 * whenAll. A room's ceiling pass runs after its anchors have joined, because it reads their names
 * and plane positions. `PortalAnchorPoint` is shared by all rooms, so each pass compares its
 * ceilings with the best one found so far, whichever room finishes first.
 */
#include "portal_experience/scene_model_loader.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "portal_experience/phased_room_movement.h"
#include "xr/scene_model/scene_model.h"

using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Task;
using engine::Vector3;

void SceneModelLoader::start() {
  (void)LoadSceneModel();  // fire and forget: nothing waits for it
}

// True when at least one room is already stored; otherwise the answer is that of the capture
// request. The rooms read here serve just for the empty test.
Task<bool> SceneModelLoader::HasQueryableSceneModel() {
  auto& service = world().service<xr::SceneModel>();
  if (!service.hasScenePermission()) {
    world().logger().error(
        "Spatial Data permission has not been granted. Request the headset's scene (spatial "
        "data) permission at start-up, before the room scene model is read.");
    co_return false;
  }
  std::vector<xr::Anchor> rooms;
  co_await service.fetchRooms(rooms);
  if (!rooms.empty()) co_return true;
  co_return co_await service.requestSceneCapture();
}

Task<void> SceneModelLoader::LoadSceneModel() {
  if (!co_await HasQueryableSceneModel()) co_return;
  std::vector<xr::Anchor> rooms;
  // Fetched again rather than passed on from the check, so that rooms added by a capture during
  // the check are included.
  co_await world().service<xr::SceneModel>().fetchRooms(rooms);
  std::vector<Task<void>> tasks;
  tasks.reserve(rooms.size());
  for (const xr::Anchor& room : rooms) tasks.push_back(loadRoom(room));
  co_await engine::whenAll(std::move(tasks));
}

// The anchor is taken by value: the coroutine then owns its copy across every suspension and does
// not depend on the caller's list.
Task<void> SceneModelLoader::loadRoom(xr::Anchor room) {
  Ref<SceneObject> roomObject = world().createObject("Room-" + room.uuidString());
  xr::AnchorContainer container;
  // A room without a container keeps its empty, named object and gets no ceiling pass.
  if (!room.tryGetAnchorContainer(container)) co_return;
  std::vector<xr::Anchor> children;
  co_await container.fetchChildren(children);
  co_await CreateSceneObjects(roomObject, std::move(children));
  // Tested again because the room object may have been destroyed while the anchors were loading.
  if (roomObject) ceilingPass(*roomObject);
}

Task<void> SceneModelLoader::CreateSceneObjects(Ref<SceneObject> roomGameObject,
                                                std::vector<xr::Anchor> anchors) {
  std::vector<Task<void>> tasks;
  tasks.reserve(anchors.size());
  for (const xr::Anchor& anchor : anchors)
    tasks.push_back(createAnchorObject(roomGameObject, anchor));
  co_await engine::whenAll(std::move(tasks));
}

// Joins the labels with commas; the result becomes the object's name. Classifications Table,
// Ceiling, Table give "Table,Ceiling". "Other" stands when the anchor has no semantic labels at
// all; a present but empty list gives an empty text.
std::string SceneModelLoader::labelText(const xr::Anchor& anchor) {
  std::vector<std::string> labels{"Other"};
  xr::AnchorSemanticLabels semantic;
  if (anchor.tryGetSemanticLabels(semantic)) {
    std::vector<std::string> classifications;
    semantic.getClassifications(classifications);
    labels.clear();
    for (auto& c : classifications) {  // a set: each label once, in the order given
      if (std::find(labels.begin(), labels.end(), c) == labels.end())
        labels.push_back(std::move(c));
    }
  }
  std::string text;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) text += ",";
    text += labels[i];
  }
  return text;
}

Task<void> SceneModelLoader::createAnchorObject(Ref<SceneObject> roomGameObject,
                                                xr::Anchor anchor) {
  xr::AnchorLocatable locatable;
  if (!anchor.tryGetLocatable(locatable)) co_return;
  // Locating is switched on, and waited for, before the pose is requested further down.
  co_await locatable.setEnabled(true);
  if (!roomGameObject) co_return;

  const std::string label = labelText(anchor);
  // A substring test, so "Table,Ceiling" also takes the ceiling template, whereas ceilingPass
  // accepts just the exact name "Ceiling".
  const Ref<SceneObject>& prefab =
      label.find("Ceiling") != std::string::npos ? SceneObjectPrefab : SceneObjectPrefab_Overlay;
  SceneObject& instance = world().instantiate(*prefab, &roomGameObject->transform());
  instance.setName(label);

  xr::ScenePose pose;
  // Without a pose the instance stays where it was created under the room object.
  if (locatable.tryGetSceneAnchorPose(pose)) {
    // A missing part of the pose reads as its default; for the rotation that is no turn at all
    // (a zero quaternion is not a rotation).
    const Vector3 position =
        pose.computeWorldPosition(_trackingSpace.get()).value_or(Vector3::zero());
    const Quaternion rotation =
        pose.computeWorldRotation(_trackingSpace.get()).value_or(Quaternion::identity());
    instance.transform().setPositionAndRotation(position, rotation);
  }

  engine::Transform& t = instance.transform();
  // Both templates must keep this child order: volume, plane, mesh. ceilingPass relies on index 1
  // too. All three start switched off, so a part shows only if the anchor has that data and its
  // `_load` flag is set.
  SceneObject& volume = t.getChild(0)->sceneObject();
  SceneObject& plane = t.getChild(1)->sceneObject();
  SceneObject& meshChild = t.getChild(2)->sceneObject();
  volume.setActive(false);
  plane.setActive(false);
  meshChild.setActive(false);

  xr::AnchorTriangleMesh triangleMesh;
  if (anchor.tryGetTriangleMesh(triangleMesh) && triangleMesh.isEnabled() && _loadMeshes) {
    meshChild.setActive(true);
    int vertexCount = 0;
    int triangleCount = 0;
    if (triangleMesh.tryGetCounts(vertexCount, triangleCount)) {
      std::vector<Vector3> vertices(static_cast<std::size_t>(vertexCount));
      // Three indices per triangle: 200 triangles need 600 entries. Both buffers get their full
      // size here because tryGetMesh receives no counts.
      std::vector<int> indices(static_cast<std::size_t>(triangleCount) * 3);
      if (triangleMesh.tryGetMesh(vertices, indices)) {
        auto& mesh = world().createAsset<engine::Mesh>();
        // 16-bit indices reach 65,536 vertices at most, which a detailed room mesh can exceed.
        mesh.setIndexFormat(engine::Mesh::IndexFormat::UInt32);
        mesh.setVertices(std::move(vertices));
        mesh.setTriangles(std::vector<std::uint32_t>(indices.begin(), indices.end()), 0);
        mesh.recalculateNormals();
        meshChild.getComponent<engine::MeshFilter>()->setSharedMesh(mesh);
        meshChild.getComponent<engine::MeshCollider>()->setSharedMesh(mesh);
      }
    }
  }

  xr::AnchorBounds3D box;
  if (anchor.tryGetBounds3D(box) && box.isEnabled() && _loadVolumes) {
    volume.setActive(true);
    const engine::Bounds b = box.boundingBox();
    volume.transform().setLocalPosition(b.center);
    // Extents are half sizes, so an extent of 0.4 becomes a scale of 0.8.
    volume.transform().setLocalScale(b.extents * 2.0f);
  }

  xr::AnchorBounds2D rect;
  if (anchor.tryGetBounds2D(rect) && rect.isEnabled() && _loadPlanes) {
    plane.setActive(true);
    const engine::Rect r = rect.boundingBox();
    // The rect is given by its corner, while the plane is placed by its centre: x = -2 with width
    // 4 gives 0.
    plane.transform().setLocalPosition({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
    plane.transform().setLocalRotation(Quaternion::euler(0, 180, 0));
    plane.transform().setLocalScale({r.width, r.height, 0.01f});
  }
}

// Runs once per loaded room. With a current anchor 3 m from the camera, a ceiling at 2 m replaces
// it and one at 4 m is skipped. The first ceiling is taken without a distance test if
// `PortalAnchorPoint` is empty, so that case needs no camera.
void SceneModelLoader::ceilingPass(SceneObject& room) {
  for (engine::Transform* child : room.transform().children()) {
    SceneObject& anchorObject = child->sceneObject();
    if (anchorObject.name() != "Ceiling") continue;
    anchorObject.setTag("Ceiling");
    engine::Transform* plane = child->getChild(1);
    if (PortalAnchorPoint) {
      engine::Camera* camera = engine::Camera::main(world());
      if (camera == nullptr) continue;  // nothing to compare against: the earlier choice stands
      const Vector3 eye = camera->transform().position();
      const float dOld = (PortalAnchorPoint->position() - eye).magnitude();
      const float dNew = (plane->position() - eye).magnitude();
      if (!(dOld > dNew)) continue;  // a tie keeps the earlier choice
    }
    PortalAnchorPoint = plane;
    plane->sceneObject().setTag("Ceiling");
    auto* collider = plane->sceneObject().getComponent<engine::BoxCollider>();
    // Reduces each side of the collider to 40 percent of its size, so a beam must point nearer the
    // plane's middle to hit it.
    collider->setSize(collider->size() * 0.4f);
    PhasedRoomMovement::RoomData::statics(world()).SetRoomBounds(plane);
    Portal->setParent(plane, true);
    Portal->setLocalPosition(Vector3::zero());
    // Relative to the plane, whose own scale is (width, height, 0.01) when planes are loaded: the
    // depth of 100 cancels the 0.01 and gives 1, while a plane 4 wide makes the portal 8 wide.
    Portal->setLocalScale({2, 2, 100});
  }
}
