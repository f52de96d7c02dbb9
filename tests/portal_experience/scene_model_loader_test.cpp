// The start-up component, the room loader and the room bounds it sets from the chosen ceiling.
#include "portal_experience/scene_model_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "portal_experience/disable_logs.h"
#include "portal_experience/phased_room_movement.h"
#include "tests/portal_experience/fixtures.h"
#include "xr/runtime.h"
#include "xr/scene_model/scene_model.h"

namespace portal_experience_test {
namespace {

using engine::BoxCollider;
using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using Room = PhasedRoomMovement::RoomData;

// ---------------------------------------------------------------------------------------------
// Room bounds

struct RoomBoundsTest : ::testing::Test {
  // Runs after the members are initialised, so the logger of a fully built world loses its stderr
  // output; tests that care about messages read them through LogCapture instead.
  RoomBoundsTest() { world.logger().removeStandardErrorSink(); }
  engine::World world;
  // The bounds belong to a world, not to the process, so a new fixture starts without bounds left
  // by an earlier test. The reference is taken from world, which must therefore be declared above
  // it.
  Room& bounds = Room::statics(world);
};

// The expected corners follow from the plane's centre (1, 2.7, -2) and local scale (3, 4). Across
// x, half of 3 less an inset of 0.5 gives 1 ± 1.0, so 0 to 2. Along z, half of the y scale 4 less
// 0.6 gives -2 ± 1.4, so -3.4 to -0.6. The height runs from 2.0 to 0.5 below the ceiling, 0.7 to
// 2.2.
TEST_F(RoomBoundsTest, ComesFromTheLocalScaleAndWorldPositionIgnoringRotation) {
  struct Case {
    const char* name;
    Vector3 parentScale;
    Vector3 localPosition;  // under the parent
    Quaternion rotation;
    Vector3 localScale;
    Vector3 min, max;
  };
  // Three rows differ in rotation, sign of the scale or parent and must still give the first row's
  // box. With -3 taken as signed, the low x corner would come out at 1 + 1.5 + 0.5 = 3 instead of
  // 0, so the size has to be used without its sign. In the narrow row 0.8 / 2 is less than the 0.5
  // inset, hence a minimum x of 1.1 above a maximum of 0.9.
  const Case cases[] = {
      {"3 m by 4 m at (1, 2.7, -2)",
       Vector3::one(),
       {1, 2.7f, -2},
       Quaternion::identity(),
       {3, 4, 0.01f},
       {0, 0.7f, -3.4f},
       {2, 2.2f, -0.6f}},
      {"turned, as a ceiling plane is",
       Vector3::one(),
       {1, 2.7f, -2},
       Quaternion::euler(90, 30, 0),
       {3, 4, 0.01f},
       {0, 0.7f, -3.4f},
       {2, 2.2f, -0.6f}},
      {"mirrored scale",
       Vector3::one(),
       {1, 2.7f, -2},
       Quaternion::identity(),
       {-3, -4, 0.01f},
       {0, 0.7f, -3.4f},
       {2, 2.2f, -0.6f}},
      // The parent's scale moves the position but does not widen the box.
      {"under a scaled parent",
       {2, 2, 2},
       {0.5f, 1.35f, -1},
       Quaternion::identity(),
       {3, 4, 0.01f},
       {0, 0.7f, -3.4f},
       {2, 2.2f, -0.6f}},
      // Narrower than the insets: the corners cross and nothing corrects them.
      {"too narrow",
       Vector3::one(),
       {1, 2.7f, -2},
       Quaternion::identity(),
       {0.8f, 1, 0.01f},
       {1.1f, 0.7f, -1.9f},
       {0.9f, 2.2f, -2.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& parent = world.createObject("parent");
    parent.transform().setLocalScale(c.parentScale);
    SceneObject& plane = world.createObject("plane", &parent.transform());
    // The position is local, so the parent's scale counts: in the scaled row (0.5, 1.35, -1) times
    // 2 lands on the same world point (1, 2.7, -2) as in the other rows.
    plane.transform().setLocalPosition(c.localPosition);
    plane.transform().setRotation(c.rotation);
    plane.transform().setLocalScale(c.localScale);

    // The rows share one world and so one set of bounds; a call replaces the centre and corners
    // that the row before it left.
    bounds.SetRoomBounds(&plane.transform());
    EXPECT_TRUE(bounds.IsInitialized());
    EXPECT_TRUE(near(bounds.Center(), {1, 2.7f, -2}));
    EXPECT_TRUE(near(bounds.MinBounds(), c.min));
    EXPECT_TRUE(near(bounds.MaxBounds(), c.max));
  }
}

TEST_F(RoomBoundsTest, LogsTheScaleAndTheCornersWithTwoDecimals) {
  SceneObject& plane = world.createObject("plane");
  plane.transform().setPosition({1, 2.7f, -2});
  plane.transform().setLocalScale({3, 4, 0.01f});
  LogCapture capture(world.logger());
  bounds.SetRoomBounds(&plane.transform());
  // The exact count pins that a successful call writes these two messages and nothing else, with
  // the scale first.
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].text, "Scale (3.00, 4.00, 0.01)");
  EXPECT_EQ(capture.lines()[1].text,
            "Границы комнаты установлены: Min=(0.00, 0.70, -3.40), Max=(2.00, 2.20, -0.60)");
  EXPECT_EQ(capture.lines()[1].level, LogLevel::Info);
}

// After a null transform the old centre and corners can still be read, so a caller has to ask
// IsInitialized() before relying on them.
TEST_F(RoomBoundsTest, AMissingTransformClearsOnlyTheFlag) {
  SceneObject& plane = world.createObject("plane");
  plane.transform().setPosition({1, 2.7f, -2});
  plane.transform().setLocalScale({3, 4, 0.01f});
  bounds.SetRoomBounds(&plane.transform());

  // Capturing starts after the successful call, so its two messages do not count towards the
  // single error expected below.
  LogCapture capture(world.logger());
  bounds.SetRoomBounds(nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(capture.lines()[0].text, "Room Bounds Transform не может быть NULL!");
  EXPECT_FALSE(bounds.IsInitialized());
  EXPECT_TRUE(near(bounds.Center(), {1, 2.7f, -2}));
  EXPECT_TRUE(near(bounds.MinBounds(), {0, 0.7f, -3.4f}));
  EXPECT_TRUE(near(bounds.MaxBounds(), {2, 2.2f, -0.6f}));
}

// ---------------------------------------------------------------------------------------------
// Room loader

SceneObject& child(const SceneObject& o, int i) { return o.transform().getChild(i)->sceneObject(); }
// Tells which template an anchor was copied from by a part that the two templates do not share. It
// needs an anchor with at least two children, since it looks at child 1.
bool fromCeilingTemplate(const SceneObject& anchor) {
  return child(anchor, 1).getComponent<BoxCollider>() != nullptr;
}

// The scene of the loader: the main camera, the two anchor templates (child 0 volume, child 1
// plane, child 2 mesh; only the ceiling template's plane has a box collider) and the portal.
struct LoaderScene {
  // The body runs once all members exist, so the loader component is already in the world when its
  // templates and portal are filled in. That is early enough because no frame runs until a test
  // calls load() or runFrames().
  LoaderScene() {
    world.logger().removeStandardErrorSink();
    SceneObject& head = world.createObject("Head");
    head.setTag("MainCamera");
    head.transform().setPosition({0, 1.7f, 0});
    head.addComponent<engine::Camera>();

    // The portal starts far from the ceilings used in the tests and without a parent, so a loader
    // that left it alone would fail the checks on its parent and position.
    portal.transform().setPosition({5, 1, 5});
    portal.transform().setRotation(portalRotation);
    loader.SceneObjectPrefab = makeAnchorTemplate("CeilingAnchor", true);
    loader.SceneObjectPrefab_Overlay = makeAnchorTemplate("OverlayAnchor", false);
    loader.Portal = portal.transform();
  }

  // The tests reach the parts by index, so Volume, Plane and Mesh have to be created in this
  // order. The mesh part gets a filter and a collider but no mesh, which lets a test tell a built
  // mesh from an untouched template.
  SceneObject& makeAnchorTemplate(const std::string& name, bool ceiling) {
    SceneObject& t = world.createTemplate(name);
    t.transform().setLocalPosition(templatePosition);
    world.createObject("Volume", &t.transform());
    SceneObject& plane = world.createObject("Plane", &t.transform());
    if (ceiling) {
      plane.setLayer(engine::Layers::kRoom);
      plane.addComponent<BoxCollider>();
    }
    SceneObject& mesh = world.createObject("Mesh", &t.transform());
    mesh.addComponent<engine::MeshFilter>();
    mesh.addComponent<engine::MeshCollider>();
    return t;
  }

  // Loads the rooms and runs the frames the service and the loader's tasks need.
  void load(const std::string& roomsText) {
    // A failed ASSERT leaves load() but not the test that called it, and it compiles here because
    // load() returns void. Tests that go on to use a room therefore check the pointer from room()
    // first.
    std::string error;
    ASSERT_TRUE(scene.loadRoomText(roomsText, error)) << error;
    runFrames(world, 12);
  }

  // Finds a room by the name the loader gives it, "Room-" followed by the uuid. The result is null
  // when no such object exists, so callers assert on it before use.
  SceneObject* room(int id) const { return world.find("Room-" + uuid(id)); }
  // Walks every transform found in the world rather than asking for known ids, so an unexpected or
  // duplicate room shows up too. Searching backwards from position 0 makes rfind a prefix test: a
  // name with "Room-" further in does not match.
  std::vector<std::string> roomNames() const {
    std::vector<Transform*> all;
    world.findObjectsOfType(all);
    std::vector<std::string> names;
    for (Transform* t : all) {
      if (t->sceneObject().name().rfind("Room-", 0) == 0) names.push_back(t->sceneObject().name());
    }
    return names;
  }

  // The offset is not zero so that a test can see whether an anchor's pose replaces it.
  const Vector3 templatePosition{0, 0.25f, 0};
  const Quaternion portalRotation = Quaternion::euler(-90, 0, 0);
  // The references below are initialised from this world in declaration order, so it has to stay
  // above them.
  engine::World world;
  Room& bounds = Room::statics(world);
  xr::SceneModel& scene = world.service<xr::SceneModel>();
  SceneObject& portal = world.createObject("Portal");
  SceneModelLoader& loader =
      world.createObject("SceneModelLoader").addComponent<SceneModelLoader>();
};

// Gives a test one ready scene. The table-driven tests use plain TEST and build a LoaderScene for
// each row instead, because a second load needs a new loader.
struct RoomLoaderTest : ::testing::Test, LoaderScene {};

// Follows one ceiling through the whole chain: room text, room object, anchor copied from the
// ceiling template, plane chosen as portal anchor, bounds set from that plane, and the portal
// moved under it. The rectangle starts at (-1.5, -2) and measures 3 by 4, so its centre, -1.5 +
// 3/2 = 0 and -2 + 4/2 = 0, falls on the anchor itself.
TEST_F(RoomLoaderTest, OneCeilingBecomesThePortalAnchorAndSetsTheRoomBounds) {
  LogCapture capture(world.logger());
  load(roomText(1, {ceilingMembers({1, 2.7f, -2}, -1.5f, -2, 3, 4)}));

  SceneObject* roomObject = room(1);
  ASSERT_NE(roomObject, nullptr);
  EXPECT_EQ(roomObject->transform().parent(), nullptr);
  EXPECT_TRUE(near(roomObject->transform().position(), Vector3::zero()));
  ASSERT_EQ(roomObject->transform().childCount(), 1);
  SceneObject& ceiling = child(*roomObject, 0);
  EXPECT_EQ(ceiling.name(), "Ceiling");
  EXPECT_EQ(ceiling.tag(), "Ceiling");
  EXPECT_TRUE(fromCeilingTemplate(ceiling));

  SceneObject& plane = child(ceiling, 1);
  // The anchor point is the plane part, not the anchor object above it; the plane carries the
  // rectangle's size as its local scale, which is what SetRoomBounds reads.
  ASSERT_EQ(loader.PortalAnchorPoint.get(), &plane.transform());
  EXPECT_EQ(plane.tag(), "Ceiling");
  EXPECT_TRUE(plane.activeSelf());
  EXPECT_FALSE(child(ceiling, 0).activeSelf());
  EXPECT_FALSE(child(ceiling, 2).activeSelf());
  // Width and height become the x and y scale, and the thickness is a fixed 0.01.
  EXPECT_TRUE(near(plane.transform().localScale(), {3, 4, 0.01f}));
  EXPECT_LT(Quaternion::angle(plane.transform().localRotation(), Quaternion::euler(0, 180, 0)),
            0.01f);
  // Being chosen shrinks the collider from the template's size of 1 to 0.4 on each axis, measured
  // before the plane's own scale is applied.
  EXPECT_TRUE(near(plane.getComponent<BoxCollider>()->size(), Vector3::one() * 0.4f));

  EXPECT_TRUE(bounds.IsInitialized());
  EXPECT_TRUE(near(bounds.Center(), {1, 2.7f, -2}));
  EXPECT_TRUE(near(bounds.MinBounds(), {0, 0.7f, -3.4f}));
  EXPECT_TRUE(near(bounds.MaxBounds(), {2, 2.2f, -0.6f}));
  EXPECT_TRUE(capture.contains("Scale (3.00, 4.00, 0.01)"));
  EXPECT_TRUE(capture.contains(
      "Границы комнаты установлены: Min=(0.00, 0.70, -3.40), Max=(2.00, 2.20, -0.60)"));

  // The portal hangs at the plane's origin, keeping the world rotation it had.
  EXPECT_EQ(portal.transform().parent(), &plane.transform());
  EXPECT_TRUE(near(portal.transform().localPosition(), Vector3::zero()));
  EXPECT_TRUE(near(portal.transform().localScale(), {2, 2, 100}));
  EXPECT_TRUE(near(portal.transform().position(), {1, 2.7f, -2}));
  EXPECT_LT(Quaternion::angle(portal.transform().rotation(), portalRotation), 0.05f);
}

// With the camera at height 1.7 and the ceilings at 2.7, a ceiling at z = 3 is √(1 + 9), about
// 3.16 away, and one at z = 1 about 1.41. In the tie both are √5 away, so a later ceiling has to
// be strictly nearer to replace an earlier one.
TEST(RoomLoader, OfTwoCeilingsTheNearerToTheCameraWins) {
  struct Case {
    const char* name;
    Vector3 first, second;
    int chosen;
  };
  // The camera is at (0, 1.7, 0).
  const Case cases[] = {
      {"the second is nearer", {0, 2.7f, 3}, {0, 2.7f, 1}, 1},
      {"the first is nearer", {0, 2.7f, 1}, {0, 2.7f, 3}, 0},
      {"a tie keeps the first", {2, 2.7f, 0}, {-2, 2.7f, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderScene fresh;  // the loader runs once per scene
    fresh.load(roomText(
        1, {ceilingMembers(c.first, -1, -1, 2, 2), ceilingMembers(c.second, -1, -1, 2, 2)}));
    SceneObject* roomObject = fresh.room(1);
    ASSERT_NE(roomObject, nullptr);
    ASSERT_EQ(roomObject->transform().childCount(), 2);
    SceneObject* planes[2] = {&child(child(*roomObject, 0), 1), &child(child(*roomObject, 1), 1)};
    // Confirms that the anchors became children in the order of the room text; without that, the
    // index in the chosen column would point at the wrong plane.
    ASSERT_TRUE(near(planes[0]->transform().position(), c.first));
    ASSERT_TRUE(near(planes[1]->transform().position(), c.second));

    SceneObject& chosen = *planes[c.chosen];
    EXPECT_EQ(fresh.loader.PortalAnchorPoint.get(), &chosen.transform());
    EXPECT_EQ(fresh.portal.transform().parent(), &chosen.transform());
    EXPECT_TRUE(near(fresh.bounds.Center(), chosen.transform().position()));
    for (int i = 0; i < 2; ++i) {
      // The anchor's tag follows from its label and is set on both ceilings, while the plane's tag
      // checked below depends on the choice.
      EXPECT_EQ(child(*roomObject, i).tag(), "Ceiling") << i;
      // A plane chosen first and then replaced keeps its tag and its shrunk collider.
      const bool touched = i == c.chosen || (c.chosen == 1 && i == 0);
      // When the second ceiling wins, the first had already been picked and marked, so both planes
      // count as touched. When the first wins, the second was never picked and keeps the
      // template's tag and collider size.
      EXPECT_EQ(planes[i]->tag(), touched ? "Ceiling" : "Untagged") << i;
      EXPECT_TRUE(near(planes[i]->getComponent<BoxCollider>()->size(),
                       Vector3::one() * (touched ? 0.4f : 1.0f)))
          << i;
    }
  }
}

// The two uses of the label differ. Having "Ceiling" among the labels is enough to get the ceiling
// template, but the tag and the role of portal anchor need it to be the sole label. Several labels
// are joined with a comma to form the name, and missing or empty labels both give "Other".
TEST_F(RoomLoaderTest, LabelsNameTheAnchorAndPickItsTemplate) {
  load(roomText(
      1, {ceilingMembers({0, 2.7f, 0}, -1, -1, 2, 2, R"(["Ceiling", "Table"])"),
          R"("pose": {"position": [1, 0, 1]})", R"("labels": [], "pose": {"position": [1, 0, 1]})",
          R"("labels": ["Floor"], "pose": {"position": [0, 0, 0]})"}));
  SceneObject* roomObject = room(1);
  ASSERT_NE(roomObject, nullptr);
  ASSERT_EQ(roomObject->transform().childCount(), 4);
  struct Expected {
    const char* name;
    bool ceilingTemplate;
  };
  const Expected expected[] = {
      {"Ceiling,Table", true}, {"Other", false}, {"Other", false}, {"Floor", false}};
  for (int i = 0; i < 4; ++i) {
    SceneObject& anchor = child(*roomObject, i);
    EXPECT_EQ(anchor.name(), expected[i].name) << i;
    EXPECT_EQ(fromCeilingTemplate(anchor), expected[i].ceilingTemplate) << i;
    EXPECT_EQ(anchor.tag(), "Untagged") << i;
  }
  // "Ceiling" among other labels is no ceiling to hang the portal under.
  EXPECT_EQ(loader.PortalAnchorPoint.get(), nullptr);
  EXPECT_FALSE(bounds.IsInitialized());
  EXPECT_EQ(portal.transform().parent(), nullptr);
  // The collider keeps its full size because the shrinking goes with being chosen, not with the
  // template.
  EXPECT_TRUE(
      near(child(child(*roomObject, 0), 1).getComponent<BoxCollider>()->size(), Vector3::one()));
}

// The floor is marked as not locatable and is skipped without stopping the rest, so the table
// becomes child 0. The table has no pose in the text; had the template's offset stayed, it would
// sit at y = 0.25.
TEST_F(RoomLoaderTest, AnUntrackableAnchorGetsNoObjectAndUnknownPosePartsReadAsZero) {
  load(roomText(1, {R"("labels": ["Floor"], "locatable": false)", R"("labels": ["Table"])"}));
  SceneObject* roomObject = room(1);
  ASSERT_NE(roomObject, nullptr);
  ASSERT_EQ(roomObject->transform().childCount(), 1);
  SceneObject& table = child(*roomObject, 0);
  EXPECT_EQ(table.name(), "Table");
  // The template's own offset does not survive: the pose the service gives is all zeros.
  EXPECT_TRUE(near(table.transform().position(), Vector3::zero()));
}

// A part is shown when its loader switch is on and the component's own enabled flag is set; either
// one alone leaves it inactive. The rows cover both ways of turning a part off.
TEST(RoomLoader, VolumesPlanesAndMeshesFollowTheSwitchesAndTheirEnabledFlags) {
  struct Case {
    const char* name;
    bool meshes, planes, volumes;
    bool componentsEnabled;
    bool volumeOn, planeOn, meshOn;
  };
  const Case cases[] = {
      {"scene defaults", false, true, true, true, true, true, false},
      {"everything", true, true, true, true, true, true, true},
      {"nothing", false, false, false, true, false, false, false},
      {"components disabled", true, true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderScene fresh;
    // The switches have to be set before load(), which runs the frames in which the loader reads
    // the rooms.
    fresh.loader._loadMeshes = c.meshes;
    fresh.loader._loadPlanes = c.planes;
    fresh.loader._loadVolumes = c.volumes;
    const std::string enabled = c.componentsEnabled ? "true" : "false";
    fresh.load(roomText(1, {R"("labels": ["Table"], "pose": {"position": [1, 0.75, 1.2]},
                "plane": {"x": -0.6, "y": -0.4, "width": 1.2, "height": 0.8, "enabled": )" +
                            enabled + R"(},
                "volume": {"center": [0, 0, -0.375], "extents": [0.6, 0.4, 0.375], "enabled": )" +
                            enabled + R"(},
                "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
                         "indices": [0, 1, 2, 2, 1, 3], "enabled": )" +
                            enabled + "}"}));
    SceneObject* roomObject = fresh.room(1);
    ASSERT_NE(roomObject, nullptr);
    SceneObject& table = child(*roomObject, 0);
    EXPECT_TRUE(near(table.transform().position(), {1, 0.75f, 1.2f}));
    SceneObject& volume = child(table, 0);
    SceneObject& plane = child(table, 1);
    SceneObject& mesh = child(table, 2);
    EXPECT_EQ(volume.activeSelf(), c.volumeOn);
    EXPECT_EQ(plane.activeSelf(), c.planeOn);
    EXPECT_EQ(mesh.activeSelf(), c.meshOn);
    if (c.volumeOn) {
      EXPECT_TRUE(near(volume.transform().localPosition(), {0, 0, -0.375f}));
      // Extents are half sizes, so the scale is twice (0.6, 0.4, 0.375), and the centre is used as
      // the local position unchanged.
      EXPECT_TRUE(near(volume.transform().localScale(), {1.2f, 0.8f, 0.75f}));
    }
    if (c.planeOn) {
      // The rectangle's corner (-0.6, -0.4) plus half of 1.2 by 0.8 is zero, so this plane stays
      // on the anchor's origin.
      EXPECT_TRUE(near(plane.transform().localPosition(), {0, 0, 0}));
      EXPECT_TRUE(near(plane.transform().localScale(), {1.2f, 0.8f, 0.01f}));
    }
    engine::Mesh* built = mesh.getComponent<engine::MeshFilter>()->sharedMesh();
    if (c.meshOn) {
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(built->vertices().size(), 4u);
      // The filter and the collider must hold the same mesh object, not two equal ones, so what is
      // drawn and what is hit cannot drift apart.
      EXPECT_EQ(mesh.getComponent<engine::MeshCollider>()->sharedMesh().get(), built);
    } else {
      // A mesh that is switched off is not built at all, rather than built and hidden.
      EXPECT_EQ(built, nullptr);
    }
  }
}

// The position is the corner plus half the size: -1 + 4/2 = 1 and -0.5 + 2/2 = 0.5. The other
// tests use rectangles centred on their anchors, where a missing offset would go unnoticed.
TEST_F(RoomLoaderTest, APlaneOffItsAnchorOriginIsPlacedAtTheRectangleCentre) {
  load(roomText(1, {R"("labels": ["WallFace"], "pose": {"position": [0, 1.35, 2.5]},
                      "plane": {"x": -1, "y": -0.5, "width": 4, "height": 2})"}));
  SceneObject* roomObject = room(1);
  ASSERT_NE(roomObject, nullptr);
  SceneObject& plane = child(child(*roomObject, 0), 1);
  EXPECT_TRUE(near(plane.transform().localPosition(), {1, 0.5f, 0}));
  EXPECT_TRUE(near(plane.transform().localScale(), {4, 2, 0.01f}));
}

// The room text itself still parses, so it is the missing permission that keeps rooms, bounds and
// portal anchor from appearing. The loader reports this with a single error and nothing after it.
TEST_F(RoomLoaderTest, WithoutTheScenePermissionNothingLoads) {
  scene.setScenePermission(false);
  LogCapture capture(world.logger());
  load(roomText(1, {ceilingMembers({0, 2.7f, 0}, -1, -1, 2, 2)}));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_THAT(capture.lines()[0].text,
              ::testing::StartsWith("Spatial Data permission has not been granted."));
  EXPECT_TRUE(roomNames().empty());
  EXPECT_FALSE(bounds.IsInitialized());
  EXPECT_EQ(loader.PortalAnchorPoint.get(), nullptr);
}

// An empty scene leads to the room set-up, and its result decides what follows: success loads the
// room that now exists, a refusal ends without rooms or bounds.
TEST(RoomLoader, WithoutRoomsTheUserIsAskedToSetOneUp) {
  struct Case {
    const char* name;
    bool setUpSucceeds;
    bool roomAfter;
  };
  const Case cases[] = {
      {"declined", false, false},
      {"done, with a room", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoaderScene fresh;
    std::string error;
    auto after =
        xr::RoomSet::parse(roomText(2, {ceilingMembers({1, 2.7f, -2}, -1.5f, -2, 3, 4)}), error);
    // Must pass before the parsed set is dereferenced below.
    ASSERT_TRUE(after) << error;
    fresh.scene.clearRooms();
    // Both rows hand over the same room set, so the success flag is what separates them. The
    // outcome has to be in place before the frames run, because the loader asks for the set-up
    // during them.
    fresh.scene.setSceneCaptureOutcome(c.setUpSucceeds, *after);
    runFrames(fresh.world, 12);
    if (c.roomAfter) {
      // Exactly one match also shows that the second attempt after the set-up does not create the
      // room twice.
      EXPECT_THAT(fresh.roomNames(), ::testing::ElementsAre("Room-" + uuid(2)));
      EXPECT_TRUE(fresh.bounds.IsInitialized());
    } else {
      EXPECT_TRUE(fresh.roomNames().empty());
      EXPECT_FALSE(fresh.bounds.IsInitialized());
    }
  }
}

// The choice of ceiling is carried across rooms instead of starting afresh in each. The first
// room's ceiling is √17, about 4.12, from the camera and the second's about 1.41, so the later
// room takes over both the anchor and the bounds.
TEST_F(RoomLoaderTest, EveryRoomCompetesForTheOnePortalAnchor) {
  // Two rooms, each with a ceiling; the second room's ceiling is nearer the camera.
  const std::string text = R"({"rooms": [{"uuid": ")" + uuid(1) + R"(", "anchors": [{"uuid": ")" +
                           uuid(11) + "\", " + ceilingMembers({0, 2.7f, 4}, -1, -1, 2, 2) +
                           R"(}]}, {"uuid": ")" + uuid(2) + R"(", "anchors": [{"uuid": ")" +
                           uuid(12) + "\", " + ceilingMembers({0, 2.7f, 1}, -1, -1, 2, 2) + "}]}]}";
  load(text);
  ASSERT_NE(room(1), nullptr);
  ASSERT_NE(room(2), nullptr);
  SceneObject& nearer = child(child(*room(2), 0), 1);
  EXPECT_EQ(loader.PortalAnchorPoint.get(), &nearer.transform());
  EXPECT_TRUE(near(bounds.Center(), {0, 2.7f, 1}));
}

// ---------------------------------------------------------------------------------------------
// Start-up component

struct StartUpTest : ::testing::Test {
  StartUpTest() { world.logger().removeStandardErrorSink(); }
  // Members are destroyed in reverse order, so declaring the headset first keeps it valid while
  // the world, whose runtime it is registered with, goes away.
  StubLoader headset;  // outlives the world
  engine::World world;
  xr::Runtime& runtime = world.service<xr::Runtime>();
};

// The effects are checked straight after addComponent with no frame run, so the component has to
// act as soon as it is added. Destroying it undoes the headset part but not the silenced log.
TEST_F(StartUpTest, SilencesTheLogAndRunsTheHeadsetUntilDestroyed) {
  runtime.generalSettings()->manager().addLoader(headset);
  LogCapture capture(world.logger());
  SceneObject& startUp = world.createObject("StartUp");
  startUp.addComponent<DisableLogs>();
  EXPECT_FALSE(world.logger().enabled());
  EXPECT_EQ(headset.initializes, 1);
  EXPECT_EQ(headset.starts, 1);
  EXPECT_TRUE(runtime.subsystemsRunning());
  // Even an error must not reach the capture, which was attached before the log was switched off.
  world.logger().error("dropped");
  EXPECT_TRUE(capture.lines().empty());

  world.destroyImmediate(startUp);
  EXPECT_EQ(headset.stops, 1);
  EXPECT_EQ(headset.deinitializes, 1);
  EXPECT_FALSE(runtime.subsystemsRunning());
  EXPECT_FALSE(world.logger().enabled());  // the log stays off
}

// The headset is registered while the general settings can still be reached and the settings are
// withdrawn afterwards. A count of zero thus means that the start-up was skipped, not that there
// was no loader to start.
TEST_F(StartUpTest, WithoutHeadsetSettingsOnlySilencesTheLog) {
  runtime.generalSettings()->manager().addLoader(headset);
  runtime.setGeneralSettingsMissing(true);
  SceneObject& startUp = world.createObject("StartUp");
  startUp.addComponent<DisableLogs>();
  EXPECT_FALSE(world.logger().enabled());
  EXPECT_EQ(headset.initializes, 0);
  // Destroying the component has to cope with the missing settings as well and must not stop a
  // headset that was never started.
  world.destroyImmediate(startUp);
  EXPECT_EQ(headset.stops, 0);
}

}  // namespace
}  // namespace portal_experience_test
