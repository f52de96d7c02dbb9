/*
 * Runs the scene model service the way a room loader uses it and checks the geometry of the
 * default room, refusal without permission, room capture, sparse anchor data, and handles that
 * outlive their world. Requests return a task and fill the caller's vector when the world steps,
 * so a test has to step, or let survey() do so, before it reads a result, and what it passed by
 * reference must live until then. The SceneModelTest cases use the fixture's world; the other two
 * build their own to control its lifetime or to leave out the platform.
 */
#include "xr/scene_model/scene_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"
#include "tests/support/test_platform.h"
#include "tests/xr/scene_model/scene_model_fixture.h"

namespace xr::test {
namespace {

using test_support::near;

// The default room: x in [-2, 2], z in [-2.5, 2.5], floor at 0, ceiling at 2.7.
bool insideDefaultRoom(Vector3 p) {
  // The slack of 1e-4 absorbs rounding from the turn into world space, since points lying exactly
  // on a wall are checked too: x = 2.00005 passes, x = 2.001 does not.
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
  // The expectations above do not stop the test, and findLabel returns null for a missing label,
  // so the dereferences below would be undefined if one had failed.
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
      // This works for walls whose anchor sits at the middle of its side: the negated horizontal
      // position is then the inward direction, so a wall at x = 2, z = 0 gives (-1, 0, 0). The
      // height is dropped because it says nothing about which way the wall faces.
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
      // The three low bits of corner pick a sign for each axis, with extents taken as half sizes
      // around the centre. Corner 5, binary 101, is (+x, -y, +z), and 0 to 7 cover all eight.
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
    // The cross product gives the side the triangle faces, and a positive dot product with the
    // vector from a to the middle puts the room's middle on that side. Swapping two indices flips
    // the sign, and a triangle without area gives 0, so both fail.
    EXPECT_GT(Vector3::dot(Vector3::cross(b - a, c - a), middle - a), 0.0f) << "triangle " << t / 3;
  }
}

TEST_F(SceneModelTest, WithoutPermissionNothingIsFetched) {
  EXPECT_TRUE(scene.hasScenePermission());
  std::vector<Anchor> rooms;
  engine::Task<bool> granted = scene.fetchRooms(rooms);
  world.step(kFrame);
  ASSERT_EQ(rooms.size(), 1u);
  AnchorContainer container;
  // The container is taken while permission still holds, so the child fetch below is refused for
  // the missing permission and not for an empty handle.
  ASSERT_TRUE(rooms[0].tryGetAnchorContainer(container));

  scene.setScenePermission(false);
  EXPECT_FALSE(survey().permitted);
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
    // The result of the capture does not decide the second fetch: the rooms are read again even
    // after a false, so roomsAfter shows what the service really holds.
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
  // The second case offers a room along with a failing outcome and still expects 0, because rooms
  // are taken over only from a capture that succeeds. The third succeeds with an empty optional,
  // which leaves the service as clearRooms left it.
  for (const Case& c :
       {Case{"success with a room", true, true, 1}, Case{"user gave up", false, true, 0},
        Case{"success, rooms unchanged", true, false, 0}}) {
    SCOPED_TRACE(c.name);
    scene.clearRooms();
    scene.setSceneCaptureOutcome(c.succeeds, c.givesRooms ? defaultRoom : std::optional<RoomSet>());
    CaptureLog log;
    (void)setUpRoom(scene, log);
    ASSERT_TRUE(test_support::stepUntil(
        world, [&] { return log.done; }, 10));
    EXPECT_EQ(log.roomsBefore, 0u);
    EXPECT_EQ(log.captured, c.succeeds);
    EXPECT_EQ(log.roomsAfter, c.roomsAfter);
  }
}

TEST_F(SceneModelTest, PosesLabelsAndComponentsAreOnlyWhatTheFileGives) {
  // Each anchor leaves out something different: the first has a position but no rotation, the
  // second a rotation but no position or labels, and the third is not locatable. A located anchor
  // can thus still lack half of its pose, and toWorld must not be called on it.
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

TEST(SceneModelLifetime, HandlesOutliveTheirWorldHarmlessly) {
  // These are declared outside the block so that they outlive the world. The log must as well,
  // since the suspended setUpRoom holds a reference to it.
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
  // With no world left to step, the request cannot wait for a next frame, so it has to come back
  // already completed with false.
  engine::Task<bool> enable = locatable.setEnabled(true);
  EXPECT_TRUE(enable.isCompleted() && !enable.result());
  ScenePose pose;
  EXPECT_FALSE(locatable.tryGetSceneAnchorPose(pose));
}

TEST(SceneModelWithoutData, HasNoRoomsAndSaysWhy) {
  engine::World world;
  // Attached before the service is first asked for, so that a message logged at any point from
  // then on is caught.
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

}  // namespace
}  // namespace xr::test
