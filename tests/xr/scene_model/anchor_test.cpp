/*
 * Tests the handles through which callers read a scanned room: anchors, their poses, labels,
 * bounds and meshes, and the text form of their uuids. Handles are filled by tryGet calls and
 * report failure through false or empty results. Fetches return tasks that finish during a world
 * step, or at once for a handle with no service behind it. Loading rooms successfully makes
 * earlier handles stale, whereas a failed load changes nothing. The fixture supplies the world,
 * the scene service and the helpers that load and survey rooms.
 */
#include "xr/scene_model/anchor.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "tests/support/math_matchers.h"
#include "tests/xr/scene_model/scene_model_fixture.h"

namespace xr::test {
namespace {

using test_support::near;

TEST_F(SceneModelTest, WorldPosesGoThroughTheTrackingSpace) {
  auto& rig = world.createObject("tracking space").transform();
  rig.setPosition({1, 0, 2});
  rig.setRotation(Quaternion::euler(0, 90, 0));
  const Survey s = survey(&rig);
  ASSERT_EQ(s.rooms.size(), 1u);
  const SeenRoom& room = s.rooms[0];
  // Yaw 90 takes tracking (x, y, z) to (z, y, -x).
  EXPECT_TRUE(near(*findLabel(room, "Ceiling")->position, {1, 2.7f, 2}));
  // The table is stored at (1, 0.75, 1.2). Yaw 90 takes that to (1.2, 0.75, -1), and adding the
  // rig's (1, 0, 2) gives (2.2, 0.75, 1).
  EXPECT_TRUE(near(*findLabel(room, "Table")->position, {2.2f, 0.75f, 1.0f}));
  EXPECT_TRUE(near(findLabel(room, "Table")->normal(), Vector3::up()));
  // The back wall faces tracking +z, which is world +x now.
  EXPECT_TRUE(near(findLabel(room, "WallFace", 1)->normal(), Vector3::right()));

  // A pose read once follows the tracking space when it moves later; without one it is as stored.
  const ScenePose& pose = findLabel(room, "Table")->pose;
  // With a null tracking space the stored position comes back unchanged.
  EXPECT_TRUE(near(*pose.computeWorldPosition(nullptr), {1.0f, 0.75f, 1.2f}));
  rig.setPosition({0, 1, 0});
  // The rig is still turned here, so the rotated point (1.2, 0.75, -1) is raised by 1. The rig is
  // read at the time of the call, not when the pose was fetched.
  EXPECT_TRUE(near(*pose.computeWorldPosition(&rig), {1.2f, 1.75f, -1.0f}));
  rig.setRotation(Quaternion::identity());
  // Without rig rotation this is the stored one: the table's forward axis points up, out of its
  // surface.
  EXPECT_TRUE(near(*pose.computeWorldRotation(&rig) * Vector3::forward(), Vector3::up()));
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
  // Asking for the counts first lets a caller size its spans: 4 vertices, and 3 indices for each
  // of the 2 triangles.
  ASSERT_TRUE(mesh.tryGetCounts(vertexCount, triangleCount));
  EXPECT_EQ(vertexCount, 4);
  EXPECT_EQ(triangleCount, 2);

  std::array<Vector3, 4> vertices{};
  // One slot more than the 6 needed, so the test can see that the rest is left alone.
  std::array<int, 7> indices{};
  // -1 is not a valid index, so it marks slots that were not written.
  indices.fill(-1);
  // Each of these two calls makes one span a single element short: 3 of 4 vertices, then 5 of 6
  // indices. Either is enough to refuse the copy.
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
  // `out` starts with one anchor to show that a failed fetch clears it instead of leaving old
  // contents.
  engine::Task<bool> fetch = container.fetchChildren(out);
  // result() is read only after isCompleted() has said yes.
  EXPECT_TRUE(fetch.isCompleted() && !fetch.result());
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(locatable.setEnabled(true).isCompleted());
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
  // The fetch completes during this step, and `rooms` is filled by then.
  world.step(kFrame);
  ASSERT_EQ(rooms.size(), 1u);
  // A copy, because `rooms` is filled again further down.
  const Anchor oldRoom = rooms[0];
  // Taken while the room is valid, so the container becomes stale rather than being empty from the
  // start.
  ASSERT_TRUE(oldRoom.tryGetAnchorContainer(container));
  std::string error;
  ASSERT_TRUE(scene.loadDefaultRoom(error)) << error;
  EXPECT_FALSE(oldRoom.isValid());
  EXPECT_FALSE(oldRoom.tryGetAnchorContainer(container));
  engine::Task<bool> staleFetch = container.fetchChildren(out);
  // Unlike the empty container above, this one has a service behind it, so its request waits for
  // the next frame before it fails.
  EXPECT_FALSE(staleFetch.isCompleted());
  world.step(kFrame);
  EXPECT_TRUE(staleFetch.isCompleted() && !staleFetch.result());

  // A failed load leaves the rooms as they were.
  (void)scene.fetchRooms(rooms);
  world.step(kFrame);
  ASSERT_EQ(rooms.size(), 1u);
  // Fails because "rooms" is required. The handles fetched just before must survive this and the
  // missing file below.
  EXPECT_FALSE(scene.loadRoomText("{}", error));
  EXPECT_FALSE(scene.loadRoomFile("/nonexistent/room.json", error));
  EXPECT_EQ(error, "/nonexistent/room.json: cannot open the room file");
  EXPECT_TRUE(rooms[0].isValid());
}

TEST(Uuid, PrintsLowerCaseHexInGroups) {
  struct Case {
    // Bytes in printing order; the dashes fall after bytes 4, 6, 8 and 10.
    Uuid bytes;
    const char* text;
  };
  for (const Case& c : {Case{Uuid{}, "00000000-0000-0000-0000-000000000000"},
                        Case{Uuid{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba,
                                  0x98, 0x76, 0x54, 0x32, 0x10},
                             "01234567-89ab-cdef-fedc-ba9876543210"},
                        Case{Uuid{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                  0xff, 0xff, 0xff, 0xff, 0x0f},
                             "ffffffff-ffff-ffff-ffff-ffffffffff0f"}}) {
    EXPECT_EQ(toUuidString(c.bytes), c.text);
    // Parsing the text has to give back the same bytes, so both directions are covered by one
    // table.
    EXPECT_EQ(parseUuid(c.text), c.bytes);
  }
  // Upper case is accepted on input but not kept.
  EXPECT_EQ(toUuidString(*parseUuid("01234567-89AB-CDEF-FEDC-BA9876543210")),
            "01234567-89ab-cdef-fedc-ba9876543210");
  // In turn: empty, no dashes, one digit short, one too many, the first dash a place early, a
  // letter that is not hex, and underscores for dashes. The misplaced dash still leaves 32 digits,
  // so counting digits would not be enough.
  for (const char* bad :
       {"", "0123456789abcdeffedcba9876543210", "01234567-89ab-cdef-fedc-ba987654321",
        "01234567-89ab-cdef-fedc-ba98765432100", "0123456-789ab-cdef-fedc-ba9876543210",
        "0123456g-89ab-cdef-fedc-ba9876543210", "01234567_89ab_cdef_fedc_ba9876543210"}) {
    EXPECT_FALSE(parseUuid(bad)) << bad;
  }
}

}  // namespace
}  // namespace xr::test
