/*
 * Exercises the scene model from the outside: a small coroutine loader walks from permission to
 * rooms to children to each anchor's components and records what it saw and on which frame.
 * Requests stay pending until the world steps, so helpers and tests alternate between asking and
 * stepping, and output vectors have to outlive the step that fills them. The cases compare the
 * record with the default room or with short JSON rooms, and probe the limits: lost permission,
 * capture, stale or empty handles, a destroyed world, undersized mesh buffers. The UUID case at
 * the end needs no world.
 */
#include "xr/scene_model/scene_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/test_platform.h"

namespace xr::test {
namespace {

using engine::Bounds;
using engine::Quaternion;
using engine::Rect;
using engine::Vector3;

constexpr float kFrame = 1.0f / 72;

// Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both points when they
// differ.
testing::AssertionResult near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  if (engine::approximatelyEqual(actual, expected, tolerance)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
}

// Everything a room loader reads about one anchor, in world space.
struct SeenAnchor {
  std::string uuid;
  std::vector<std::string> labels;
  bool hasLabels = false;
  bool located = false;
  ScenePose pose;  // in tracking space
  // Position and rotation are set only when located, and even then either one stays empty if the
  // anchor's pose does not give it, so check both before calling toWorld.
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  // Empty both for an anchor without the component and for one whose component is disabled;
  // readAnchor does not tell the two apart.
  std::optional<Rect> plane;
  std::optional<Bounds> volume;
  std::vector<Vector3> vertices;
  std::vector<int> indices;

  // Turns first and then shifts, with no scale. It dereferences both optionals, so calling it on
  // an anchor without position or rotation is undefined behaviour.
  Vector3 toWorld(Vector3 local) const { return *position + *rotation * local; }
  Vector3 normal() const { return *rotation * Vector3::forward(); }
};

struct SeenRoom {
  std::string uuid;
  bool childrenFetched = false;
  std::vector<SeenAnchor> anchors;
};

struct Survey {
  bool done = false;
  bool permitted = false;
  bool fetchedRooms = false;
  std::vector<SeenRoom> rooms;
  std::vector<std::int64_t> resumedOnFrame;  // after each awaited request
};

// Reads one child the way the room loader does; `survey` records the frame of every resume.
engine::Task<SeenAnchor> readAnchor(const Anchor& anchor, const engine::Transform* trackingSpace,
                                    engine::World& world, Survey& survey) {
  // The parameters are references used again after the suspension, so the caller must keep them
  // alive until this finishes; run() does, by awaiting it while children and survey stay in place.
  SeenAnchor seen;
  seen.uuid = anchor.uuidString();
  AnchorLocatable locatable;
  if (anchor.tryGetLocatable(locatable)) {
    // The pose can be read only once the anchor is enabled, and enabling takes effect a step
    // later, so this has to be awaited first. The frame is recorded even if enabling failed.
    const bool enabled = co_await locatable.setEnabled(true);
    survey.resumedOnFrame.push_back(world.time().frameCount());
    if (enabled && locatable.tryGetSceneAnchorPose(seen.pose)) {
      seen.located = true;
      seen.position = seen.pose.computeWorldPosition(trackingSpace);
      seen.rotation = seen.pose.computeWorldRotation(trackingSpace);
    }
  }
  AnchorSemanticLabels labels;
  seen.hasLabels = anchor.tryGetSemanticLabels(labels);
  if (seen.hasLabels) labels.getClassifications(seen.labels);
  AnchorBounds2D plane;
  // The isEnabled test is needed because a disabled plane still reports its rectangle.
  if (anchor.tryGetBounds2D(plane) && plane.isEnabled()) seen.plane = plane.boundingBox();
  AnchorBounds3D volume;
  if (anchor.tryGetBounds3D(volume) && volume.isEnabled()) seen.volume = volume.boundingBox();
  AnchorTriangleMesh mesh;
  int vertexCount = 0, triangleCount = 0;
  // The counts size both buffers, as tryGetMesh refuses spans that are too small; 2 triangles need
  // 6 indices. There is no isEnabled test here: for a disabled mesh one of these two calls returns
  // false.
  if (anchor.tryGetTriangleMesh(mesh) && mesh.tryGetCounts(vertexCount, triangleCount)) {
    seen.vertices.resize(static_cast<std::size_t>(vertexCount));
    seen.indices.resize(static_cast<std::size_t>(triangleCount) * 3);
    EXPECT_TRUE(mesh.tryGetMesh(seen.vertices, seen.indices));
  }
  co_return seen;
}

// The room loader's flow: permission, rooms, each room's children, locate and read each child.
class RoomSurveyor : public engine::Component {
 public:
  Survey survey;
  const engine::Transform* trackingSpace = nullptr;

  engine::Task<void> run() {
    SceneModel& scene = world().service<SceneModel>();
    survey.permitted = scene.hasScenePermission();
    if (survey.permitted) {
      std::vector<Anchor> rooms;
      survey.fetchedRooms = co_await scene.fetchRooms(rooms);
      survey.resumedOnFrame.push_back(world().time().frameCount());
      for (const Anchor& room : rooms) {
        SeenRoom seenRoom;
        seenRoom.uuid = room.uuidString();
        AnchorContainer container;
        if (room.tryGetAnchorContainer(container)) {
          std::vector<Anchor> children;
          seenRoom.childrenFetched = co_await container.fetchChildren(children);
          survey.resumedOnFrame.push_back(world().time().frameCount());
          for (const Anchor& child : children) {
            // Awaited one by one, so each locatable anchor costs a frame of its own and the order
            // of the children is kept.
            seenRoom.anchors.push_back(co_await readAnchor(child, trackingSpace, world(), survey));
          }
        }
        survey.rooms.push_back(std::move(seenRoom));
      }
    }
    survey.done = true;
  }
};

class SceneModelTest : public testing::Test {
 protected:
  // Declared before scene because members are initialised in this order and scene is bound to a
  // service of this world.
  engine::World world{test_support::testPlatform()};
  SceneModel& scene = world.service<SceneModel>();

  // Runs the loader flow to its end (a frame per request at most).
  Survey survey(const engine::Transform* trackingSpace = nullptr) {
    auto& surveyor = world.createObject("surveyor").addComponent<RoomSurveyor>();
    surveyor.trackingSpace = trackingSpace;
    (void)surveyor.run();
    // The limit turns a request that never completes into a failed test instead of an endless
    // loop; the default room needs 11 steps.
    for (int i = 0; i < 100 && !surveyor.survey.done; ++i) world.step(kFrame);
    EXPECT_TRUE(surveyor.survey.done);
    return surveyor.survey;
  }
  void load(std::string_view text) {
    std::string error;
    ASSERT_TRUE(scene.loadRoomText(text, error)) << error;
  }
  // The first room's anchors, each request given its frame to complete.
  std::vector<Anchor> firstRoomChildren() {
    std::vector<Anchor> rooms, children;
    (void)scene.fetchRooms(rooms);
    world.step(kFrame);
    AnchorContainer container;
    // ASSERT cannot be used in a function that returns a value. If this fails, the empty
    // container's fetch completes at once and children stays empty, so callers read the result
    // with at().
    EXPECT_TRUE(!rooms.empty() && rooms[0].tryGetAnchorContainer(container));
    (void)container.fetchChildren(children);
    world.step(kFrame);
    return children;
  }
};

const SeenAnchor* findLabel(const SeenRoom& room, std::string_view label, int nth = 0) {
  for (const SeenAnchor& a : room.anchors) {
    // The order of the conditions matters: nth is counted down only for a matching anchor. With
    // nth = 1 the first match makes it 0 and is skipped, and the second is returned. Only an
    // anchor's first label is compared, and the pointer is valid only as long as room is.
    if (!a.labels.empty() && a.labels[0] == label && nth-- == 0) return &a;
  }
  return nullptr;
}

// The default room: x in [-2, 2], z in [-2.5, 2.5], floor at 0, ceiling at 2.7.
bool insideDefaultRoom(Vector3 p) {
  // Points exactly on a surface may land slightly outside after being rotated, so y = -0.00005
  // still counts as inside while y = -0.001 does not.
  constexpr float e = 1e-4f;
  return p.x >= -2 - e && p.x <= 2 + e && p.z >= -2.5f - e && p.z <= 2.5f + e && p.y >= -e &&
         p.y <= 2.7f + e;
}

TEST_F(SceneModelTest, DefaultRoomReadsThroughTheLoaderFlow) {
  const Survey s = survey();
  ASSERT_TRUE(s.permitted);
  EXPECT_TRUE(s.fetchedRooms);
  ASSERT_EQ(s.rooms.size(), 1u);
  const SeenRoom& room = s.rooms[0];
  EXPECT_EQ(room.uuid, "8218c867-b261-4434-a106-14d2c119bb35");
  EXPECT_TRUE(room.childrenFetched);

  std::vector<std::string> labels;
  for (const SeenAnchor& a : room.anchors) {
    ASSERT_EQ(a.labels.size(), 1u) << a.uuid;
    labels.push_back(a.labels[0]);
    EXPECT_TRUE(a.located && a.position && a.rotation) << a.labels[0];
  }
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Ceiling", "Floor", "WallFace", "WallFace", "WallFace",
                                      "WallFace", "Table", "Couch", "GlobalMesh"}));
  // Stops here when a label is missing, because findLabel would return null and the lines below
  // dereference it unchecked.
  if (testing::Test::HasFailure()) return;

  const SeenAnchor& ceiling = *findLabel(room, "Ceiling");
  EXPECT_TRUE(near(*ceiling.position, {0, 2.7f, 0}));
  EXPECT_TRUE(near(ceiling.normal(), Vector3::down()));
  EXPECT_TRUE(near(*findLabel(room, "Floor")->position, Vector3::zero()));
  EXPECT_TRUE(near(findLabel(room, "Floor")->normal(), Vector3::up()));

  // Every plane lies on the room's box and every wall faces the middle of the room.
  for (const SeenAnchor& a : room.anchors) {
    if (!a.plane) continue;
    const Rect r = *a.plane;
    for (Vector3 corner : {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMax(), r.yMin(), 0},
                           Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0}}) {
      EXPECT_TRUE(insideDefaultRoom(a.toWorld(corner))) << a.labels[0] << " " << a.uuid;
    }
    if (a.labels[0] == "WallFace") {
      const Vector3 toMiddle = Vector3{-a.position->x, 0, -a.position->z}.normalized();
      EXPECT_TRUE(near(a.normal(), toMiddle)) << a.uuid;
      EXPECT_FLOAT_EQ(r.height, 2.7f);
    }
  }
  for (std::string_view label : {"Ceiling", "Floor"}) {
    EXPECT_FLOAT_EQ(findLabel(room, label)->plane->width * findLabel(room, label)->plane->height,
                    20.0f);
  }

  // Furniture stands on the floor inside the room; the table's plane is its top.
  for (std::string_view label : {"Table", "Couch"}) {
    const SeenAnchor& a = *findLabel(room, label);
    ASSERT_TRUE(a.volume) << label;
    float lowest = 10;
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 e = a.volume->extents;
      // Bits 0, 1 and 2 of corner choose the sign for x, y and z, so 6, binary 110, is (-x, +y,
      // +z); extents are used as half sizes.
      const Vector3 local =
          a.volume->center +
          Vector3{corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z};
      const Vector3 p = a.toWorld(local);
      EXPECT_TRUE(insideDefaultRoom(p)) << label;
      lowest = std::min(lowest, p.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-4f) << label;
  }
  const SeenAnchor& table = *findLabel(room, "Table");
  ASSERT_TRUE(table.plane);
  EXPECT_TRUE(near(table.normal(), Vector3::up()));
  EXPECT_FALSE(findLabel(room, "Couch")->plane);

  // The global mesh is the room box with every triangle facing inward (clockwise from inside).
  const SeenAnchor& mesh = *findLabel(room, "GlobalMesh");
  ASSERT_EQ(mesh.vertices.size(), 8u);
  ASSERT_EQ(mesh.indices.size(), 36u);
  const Vector3 middle{0, 1.35f, 0};
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const Vector3 a = mesh.toWorld(mesh.vertices.at(static_cast<std::size_t>(mesh.indices[t])));
    const Vector3 b = mesh.toWorld(mesh.vertices.at(static_cast<std::size_t>(mesh.indices[t + 1])));
    const Vector3 c = mesh.toWorld(mesh.vertices.at(static_cast<std::size_t>(mesh.indices[t + 2])));
    // Looks from corner a to the middle of the room and wants it on the side the cross product
    // points to. A flipped triangle gives a negative value and a degenerate one gives 0; both
    // fail.
    EXPECT_GT(Vector3::dot(Vector3::cross(b - a, c - a), middle - a), 0.0f) << "triangle " << t / 3;
  }
}

TEST_F(SceneModelTest, EachRequestCompletesOnTheFrameAfterIt) {
  // Started before the first frame: rooms in frame 1, children in 2, then one anchor a frame.
  const Survey s = survey();
  std::vector<std::int64_t> expected;
  // Rooms, children and nine anchors: 1 + 1 + 9 = 11 resumes. This relies on every anchor of the
  // default room being locatable, as readAnchor awaits nothing for one that is not.
  for (std::int64_t f = 1; f <= 11; ++f) expected.push_back(f);
  EXPECT_EQ(s.resumedOnFrame, expected);
}

TEST_F(SceneModelTest, NothingChangesInsideTheCall) {
  std::vector<Anchor> rooms;
  engine::Task<bool> fetch = scene.fetchRooms(rooms);
  EXPECT_FALSE(fetch.isCompleted());
  EXPECT_TRUE(rooms.empty());
  world.step(kFrame);
  ASSERT_TRUE(fetch.isCompleted());
  EXPECT_TRUE(fetch.result());
  ASSERT_EQ(rooms.size(), 1u);

  AnchorContainer container;
  ASSERT_TRUE(rooms[0].tryGetAnchorContainer(container));
  std::vector<Anchor> children;
  (void)container.fetchChildren(children);
  EXPECT_TRUE(children.empty());
  world.step(kFrame);
  ASSERT_EQ(children.size(), 9u);

  AnchorLocatable locatable;
  ASSERT_TRUE(children[0].tryGetLocatable(locatable));
  ScenePose pose;
  engine::Task<bool> enable = locatable.setEnabled(true);
  EXPECT_FALSE(locatable.isEnabled());
  EXPECT_FALSE(locatable.tryGetSceneAnchorPose(pose));
  world.step(kFrame);
  EXPECT_TRUE(enable.isCompleted() && enable.result());
  EXPECT_TRUE(locatable.tryGetSceneAnchorPose(pose));

  (void)locatable.setEnabled(false);
  EXPECT_TRUE(locatable.isEnabled());
  world.step(kFrame);
  EXPECT_FALSE(locatable.tryGetSceneAnchorPose(pose));
}

// Asks from the physics step, which runs before the service's input step in the same frame.
class PhysicsStepAsker : public engine::Component {
 public:
  // Members, as both must last beyond fixedUpdate: the service fills rooms on a later step.
  std::vector<Anchor> rooms;
  engine::Task<bool> fetch;
  std::int64_t askedOnFrame = -1;
  void fixedUpdate() override {
    if (askedOnFrame >= 0) return;
    askedOnFrame = world().time().frameCount();
    fetch = world().service<SceneModel>().fetchRooms(rooms);
  }
};

TEST_F(SceneModelTest, RequestsBeforeTheInputStepStillWaitForTheNextFrame) {
  auto& asker = world.createObject("asker").addComponent<PhysicsStepAsker>();
  while (asker.askedOnFrame < 0) world.step(kFrame);
  // By now the asking frame's input step has gone by as well, and the request must have sat
  // through it.
  EXPECT_FALSE(asker.fetch.isCompleted());
  world.step(kFrame);
  EXPECT_TRUE(asker.fetch.isCompleted());
}

TEST_F(SceneModelTest, WithoutPermissionNothingIsFetched) {
  EXPECT_TRUE(scene.hasScenePermission());
  std::vector<Anchor> rooms;
  engine::Task<bool> granted = scene.fetchRooms(rooms);
  world.step(kFrame);
  ASSERT_EQ(rooms.size(), 1u);
  AnchorContainer container;
  ASSERT_TRUE(rooms[0].tryGetAnchorContainer(container));

  scene.setScenePermission(false);
  EXPECT_FALSE(survey().permitted);
  // Filled beforehand, as rooms is by the first fetch, so the empty checks show that a refused
  // request clears its output instead of leaving old anchors.
  std::vector<Anchor> children{rooms[0]};
  engine::Task<bool> fetch = scene.fetchRooms(rooms);
  engine::Task<bool> childFetch = container.fetchChildren(children);
  engine::Task<bool> capture = scene.requestSceneCapture();
  world.step(kFrame);
  for (const engine::Task<bool>* t : {&fetch, &childFetch, &capture}) {
    ASSERT_TRUE(t->isCompleted());
    EXPECT_FALSE(t->result());
  }
  EXPECT_TRUE(rooms.empty());
  EXPECT_TRUE(children.empty());
}

struct CaptureLog {
  bool done = false;
  // 99 marks a count that was never written, so a coroutine that did not get this far cannot pass
  // for one that found 0 rooms.
  std::size_t roomsBefore = 99;
  bool captured = false;
  std::size_t roomsAfter = 99;
};

// The loader's set-up path: no rooms, so ask the user, then look again.
engine::Task<void> setUpRoom(SceneModel& scene, CaptureLog& log) {
  std::vector<Anchor> rooms;
  (void)co_await scene.fetchRooms(rooms);
  log.roomsBefore = rooms.size();
  if (rooms.empty()) {
    log.captured = co_await scene.requestSceneCapture();
    (void)co_await scene.fetchRooms(rooms);
  }
  log.roomsAfter = rooms.size();
  log.done = true;
}

TEST_F(SceneModelTest, CaptureSetsUpTheRoomsItIsToldTo) {
  std::string error;
  const std::optional<RoomSet> defaultRoom = RoomSet::loadDefault(world.platform(), error);
  ASSERT_TRUE(defaultRoom) << error;
  struct Case {
    const char* name;
    bool succeeds;
    bool givesRooms;
    std::size_t roomsAfter;
  };
  // The expected counts separate the two inputs: a room comes in only when the capture succeeds
  // and brings one. Giving up with a room on offer leaves 0, and so does succeeding with an empty
  // optional after clearRooms.
  for (const Case& c :
       {Case{"success with a room", true, true, 1}, Case{"user gave up", false, true, 0},
        Case{"success, rooms unchanged", true, false, 0}}) {
    SCOPED_TRACE(c.name);
    // Each round needs an empty start, as the first case leaves a room behind and setUpRoom would
    // then skip the capture.
    scene.clearRooms();
    scene.setSceneCaptureOutcome(c.succeeds, c.givesRooms ? defaultRoom : std::optional<RoomSet>());
    CaptureLog log;
    (void)setUpRoom(scene, log);
    for (int i = 0; i < 10 && !log.done; ++i) world.step(kFrame);
    ASSERT_TRUE(log.done);
    EXPECT_EQ(log.roomsBefore, 0u);
    EXPECT_EQ(log.captured, c.succeeds);
    EXPECT_EQ(log.roomsAfter, c.roomsAfter);
  }
}

TEST_F(SceneModelTest, WorldPosesGoThroughTheTrackingSpace) {
  auto& rig = world.createObject("tracking space").transform();
  rig.setPosition({1, 0, 2});
  rig.setRotation(Quaternion::euler(0, 90, 0));
  const Survey s = survey(&rig);
  ASSERT_EQ(s.rooms.size(), 1u);
  const SeenRoom& room = s.rooms[0];
  // Yaw 90 takes tracking (x, y, z) to (z, y, -x).
  EXPECT_TRUE(near(*findLabel(room, "Ceiling")->position, {1, 2.7f, 2}));
  // From the table's (1, 0.75, 1.2): turned it is (1.2, 0.75, -1), and adding the rig's (1, 0, 2)
  // gives (2.2, 0.75, 1).
  EXPECT_TRUE(near(*findLabel(room, "Table")->position, {2.2f, 0.75f, 1.0f}));
  EXPECT_TRUE(near(findLabel(room, "Table")->normal(), Vector3::up()));
  // The back wall faces tracking +z, which is world +x now.
  EXPECT_TRUE(near(findLabel(room, "WallFace", 1)->normal(), Vector3::right()));

  // A pose read once follows the tracking space when it moves later; without one it is as stored.
  const ScenePose& pose = findLabel(room, "Table")->pose;
  EXPECT_TRUE(near(*pose.computeWorldPosition(nullptr), {1.0f, 0.75f, 1.2f}));
  rig.setPosition({0, 1, 0});
  // The same turned point (1.2, 0.75, -1), now shifted by (0, 1, 0). The pose keeps its
  // tracking-space values, so moving the rig needs no new read from the anchor.
  EXPECT_TRUE(near(*pose.computeWorldPosition(&rig), {1.2f, 1.75f, -1.0f}));
  rig.setRotation(Quaternion::identity());
  EXPECT_TRUE(near(*pose.computeWorldRotation(&rig) * Vector3::forward(), Vector3::up()));
}

TEST_F(SceneModelTest, PosesLabelsAndComponentsAreOnlyWhatTheFileGives) {
  // The first anchor gives only a position and the second only a rotation, so both count as
  // located with half a pose. The third switches its locatable off altogether, which means
  // readAnchor has nothing to await for it.
  load(R"({"rooms": [{"uuid": "00000000-0000-0000-0000-0000000000a0", "anchors": [
      {"uuid": "00000000-0000-0000-0000-0000000000a1", "labels": ["Lamp"],
       "pose": {"position": [1, 2, 3]}},
      {"uuid": "00000000-0000-0000-0000-0000000000a2", "pose": {"rotation": [0, 90, 0]},
       "plane": {"x": 0, "y": 0, "width": 1, "height": 2, "enabled": false}},
      {"uuid": "00000000-0000-0000-0000-0000000000a3", "locatable": false,
       "labels": ["Door", "Opening"],
       "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, 1, 2],
                "enabled": false}}]}]})");
  const Survey s = survey();
  ASSERT_EQ(s.rooms.size(), 1u);
  const std::vector<SeenAnchor>& a = s.rooms[0].anchors;
  ASSERT_EQ(a.size(), 3u);

  EXPECT_TRUE(a[0].located);
  EXPECT_TRUE(near(*a[0].position, {1, 2, 3}));
  EXPECT_FALSE(a[0].rotation);
  EXPECT_FALSE(a[0].plane || a[0].volume);

  EXPECT_TRUE(a[1].located);
  EXPECT_FALSE(a[1].position);
  EXPECT_TRUE(a[1].rotation);
  EXPECT_FALSE(a[1].hasLabels);  // no labels: no label component at all
  EXPECT_FALSE(a[1].plane);      // disabled, so the loader skipped it

  EXPECT_FALSE(a[2].located);
  EXPECT_EQ(a[2].labels, (std::vector<std::string>{"Door", "Opening"}));
  EXPECT_TRUE(a[2].vertices.empty());  // mesh disabled

  // A disabled plane still reports its rectangle.
  const std::vector<Anchor> children = firstRoomChildren();
  AnchorBounds2D plane;
  ASSERT_TRUE(children.at(1).tryGetBounds2D(plane));
  EXPECT_FALSE(plane.isEnabled());
  EXPECT_EQ(plane.boundingBox(), (Rect{0, 0, 1, 2}));
  AnchorLocatable locatable;
  AnchorContainer container;
  EXPECT_FALSE(children.at(2).tryGetLocatable(locatable));
  EXPECT_FALSE(children.at(2).tryGetAnchorContainer(container));
}

TEST_F(SceneModelTest, MeshNeedsSpansLargeEnough) {
  load(R"({"rooms": [{"uuid": "00000000-0000-0000-0000-0000000000b0", "anchors": [
      {"uuid": "00000000-0000-0000-0000-0000000000b1",
       "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
                "indices": [0, 2, 1, 1, 2, 3]}}]}]})");
  const std::vector<Anchor> children = firstRoomChildren();
  AnchorTriangleMesh mesh;
  ASSERT_TRUE(children.at(0).tryGetTriangleMesh(mesh));
  int vertexCount = 0, triangleCount = 0;
  ASSERT_TRUE(mesh.tryGetCounts(vertexCount, triangleCount));
  EXPECT_EQ(vertexCount, 4);
  EXPECT_EQ(triangleCount, 2);

  std::array<Vector3, 4> vertices{};
  // One slot more than the 6 needed and filled with -1, so the last check can show that nothing is
  // written past the mesh's own data.
  std::array<int, 7> indices{};
  indices.fill(-1);
  // Each call makes one buffer a single element too short, 3 of 4 vertices and then 5 of 6
  // indices, so each size is checked by itself.
  EXPECT_FALSE(mesh.tryGetMesh(std::span(vertices).first(3), indices));
  EXPECT_FALSE(mesh.tryGetMesh(vertices, std::span(indices).first(5)));
  EXPECT_EQ(indices[0], -1);                        // nothing written on failure
  ASSERT_TRUE(mesh.tryGetMesh(vertices, indices));  // larger spans are fine
  EXPECT_EQ(indices, (std::array<int, 7>{0, 2, 1, 1, 2, 3, -1}));
  EXPECT_EQ(vertices[3], (Vector3{1, 1, 0}));
}

TEST_F(SceneModelTest, StaleAndEmptyHandlesAreHarmless) {
  Anchor empty;
  EXPECT_FALSE(empty.isValid());
  EXPECT_EQ(empty.uuidString(), "00000000-0000-0000-0000-000000000000");
  AnchorContainer container;
  AnchorLocatable locatable;
  AnchorSemanticLabels labels;
  AnchorBounds2D plane;
  AnchorBounds3D volume;
  AnchorTriangleMesh mesh;
  EXPECT_FALSE(empty.tryGetAnchorContainer(container) || empty.tryGetLocatable(locatable) ||
               empty.tryGetSemanticLabels(labels) || empty.tryGetBounds2D(plane) ||
               empty.tryGetBounds3D(volume) || empty.tryGetTriangleMesh(mesh));
  // Handles with no service behind them fail at once.
  std::vector<Anchor> out{empty};
  // This handle was never bound to an anchor, so there is no service to answer in a later step and
  // the task must already be complete.
  engine::Task<bool> fetch = container.fetchChildren(out);
  EXPECT_TRUE(fetch.isCompleted() && !fetch.result());
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(locatable.setEnabled(true).isCompleted());
  // Starts with an entry to show that getClassifications clears the list even when it has nothing
  // to add.
  std::vector<std::string> classes{"x"};
  labels.getClassifications(classes);
  EXPECT_TRUE(classes.empty());
  EXPECT_FALSE(plane.isEnabled() || volume.isEnabled() || mesh.isEnabled());
  EXPECT_EQ(volume.boundingBox(), Bounds{});
  int v = 0, t = 0;
  EXPECT_FALSE(mesh.tryGetCounts(v, t));

  // Loading other rooms makes the old handles stale; their requests fail a frame later.
  std::vector<Anchor> rooms;
  (void)scene.fetchRooms(rooms);
  world.step(kFrame);
  ASSERT_EQ(rooms.size(), 1u);
  const Anchor oldRoom = rooms[0];
  ASSERT_TRUE(oldRoom.tryGetAnchorContainer(container));
  std::string error;
  // Loads the same room the world began with, so an equal UUID is not enough to keep an old handle
  // valid.
  ASSERT_TRUE(scene.loadDefaultRoom(error)) << error;
  EXPECT_FALSE(oldRoom.isValid());
  EXPECT_FALSE(oldRoom.tryGetAnchorContainer(container));
  engine::Task<bool> staleFetch = container.fetchChildren(out);
  // The service still exists, so unlike the empty handle above this request waits for the step
  // before it fails.
  EXPECT_FALSE(staleFetch.isCompleted());
  world.step(kFrame);
  EXPECT_TRUE(staleFetch.isCompleted() && !staleFetch.result());

  // A failed load leaves the rooms as they were.
  (void)scene.fetchRooms(rooms);
  world.step(kFrame);
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_FALSE(scene.loadRoomText("{}", error));
  EXPECT_FALSE(scene.loadRoomFile("/nonexistent/room.json", error));
  // An exact match: the path, then the reason, with nothing left over from the failed load before
  // it.
  EXPECT_EQ(error, "/nonexistent/room.json: cannot open the room file");
  EXPECT_TRUE(rooms[0].isValid());
}

TEST(SceneModelLifetime, HandlesOutliveTheirWorldHarmlessly) {
  Anchor room;
  AnchorLocatable locatable;
  CaptureLog log;
  {
    engine::World world{test_support::testPlatform()};
    auto& scene = world.service<SceneModel>();
    std::vector<Anchor> rooms, children;
    (void)scene.fetchRooms(rooms);
    world.step(kFrame);
    room = rooms.at(0);
    AnchorContainer container;
    ASSERT_TRUE(room.tryGetAnchorContainer(container));
    (void)container.fetchChildren(children);
    world.step(kFrame);
    ASSERT_TRUE(children.at(0).tryGetLocatable(locatable));
    // Left pending when the world goes: the waiting coroutine is freed, not leaked.
    (void)setUpRoom(scene, log);
  }
  EXPECT_FALSE(room.isValid());
  // The handle can no longer reach a service, and no step will come to finish the task, so it must
  // be complete on return.
  engine::Task<bool> enable = locatable.setEnabled(true);
  EXPECT_TRUE(enable.isCompleted() && !enable.result());
  ScenePose pose;
  EXPECT_FALSE(locatable.tryGetSceneAnchorPose(pose));
}

TEST(SceneModelWithoutData, HasNoRoomsAndSaysWhy) {
  engine::World world;
  // Listens before the service is first requested, so the message is caught whether it is logged
  // at creation or during the step.
  engine::LogCapture log(world.logger());
  auto& scene = world.service<SceneModel>();
  std::vector<Anchor> rooms;
  engine::Task<bool> fetch = scene.fetchRooms(rooms);
  world.step(kFrame);
  ASSERT_TRUE(fetch.isCompleted());
  EXPECT_TRUE(rooms.empty());
  EXPECT_TRUE(
      log.contains("scene model: no rooms, the default room did not load: no data folder is "
                   "set, so there is no default room (rooms/default_room.json)"));
  std::string error;
  EXPECT_FALSE(scene.loadDefaultRoom(error));
  EXPECT_NE(error.find("no data folder is set"), std::string::npos) << error;
}

TEST(Uuid, PrintsLowerCaseHexInGroups) {
  struct Case {
    Uuid bytes;
    const char* text;
  };
  // Bytes are printed in order as two digits each, split 4-2-2-2-6: 01 23 45 67 becomes the first
  // group. The last case ends in 0x0f to show that the leading zero is kept.
  for (const Case& c : {Case{Uuid{}, "00000000-0000-0000-0000-000000000000"},
                        Case{Uuid{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba,
                                  0x98, 0x76, 0x54, 0x32, 0x10},
                             "01234567-89ab-cdef-fedc-ba9876543210"},
                        Case{Uuid{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                  0xff, 0xff, 0xff, 0xff, 0x0f},
                             "ffffffff-ffff-ffff-ffff-ffffffffff0f"}}) {
    EXPECT_EQ(toUuidString(c.bytes), c.text);
    EXPECT_EQ(parseUuid(c.text), c.bytes);
  }
  // Parsing takes upper case as well, but the case is not remembered: printing gives lower case.
  EXPECT_EQ(toUuidString(*parseUuid("01234567-89AB-CDEF-FEDC-BA9876543210")),
            "01234567-89ab-cdef-fedc-ba9876543210");
  // In turn: empty, no dashes, one digit short, one too many, a dash one place early with the
  // total length unchanged, a letter outside hex, and underscores for dashes.
  for (const char* bad :
       {"", "0123456789abcdeffedcba9876543210", "01234567-89ab-cdef-fedc-ba987654321",
        "01234567-89ab-cdef-fedc-ba98765432100", "0123456-789ab-cdef-fedc-ba9876543210",
        "0123456g-89ab-cdef-fedc-ba9876543210", "01234567_89ab_cdef_fedc_ba9876543210"}) {
    EXPECT_FALSE(parseUuid(bad)) << bad;
  }
}

}  // namespace
}  // namespace xr::test
