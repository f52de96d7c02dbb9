/*
 * Feeds JSON text to the room parser, or a file to the loaders, and compares the error string they
 * leave with exact wording. A message about content leads with the place, a path of keys and array
 * indices such as rooms[0].anchors[2].plane.width, and file loading puts the file's path in front
 * of that. Two helpers wrap a fragment in a small valid room, so a case spells out just the part
 * it breaks. The remaining tests pin down what may be left out of a file and where the default
 * room is looked up.
 */
#include "xr/scene_model/room_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_platform.h"

namespace xr::test {
namespace {

// A one-room file whose only anchor is `anchor`.
std::string withAnchor(const std::string& anchor) {
  // The fragment is pasted in as raw JSON, so it may also be something that is not an object, such
  // as 3. The room's uuid ends in 1; an anchor that reuses it sets off the duplicate check.
  return R"({"rooms": [{"uuid": "00000000-0000-0000-0000-000000000001", "anchors": [)" + anchor +
         "]}]}";
}
// An anchor with a valid uuid and the given extra members.
std::string anchorWith(const std::string& members) {
  // The uuid ends in 2 to differ from the room's. The text before `members` ends in a comma, so
  // `members` must not be empty: JSON allows no trailing comma, and the case would then test a
  // syntax error instead.
  return withAnchor(R"({"uuid": "00000000-0000-0000-0000-000000000002", )" + members + "}");
}

// Uniqueness of uuids is checked across the whole file, between rooms and anchors alike, and by
// value rather than by text: ...0A in the second room collides with ...0a in the first, and the
// message prints the lower-case form.
TEST(RoomSet, RejectsMalformedFilesNamingThePlace) {
  struct Case {
    std::string text;
    // The full message, compared for equality, so rewording an error or changing how its path is
    // built means changing the case too.
    std::string error;
  };
  // Place of the anchor that the two helpers build. Cases that write out their own rooms spell the
  // path in full.
  const std::string a0 = "rooms[0].anchors[0].";
  // Several values sit just past a limit. With 3 vertices the valid indices are 0 to 2, so 3 and
  // -1 both fail; 4 indices do not divide into triangles; a width of 0 is not positive. 1e39 is an
  // ordinary double but exceeds the largest float, about 3.4e38, so it has to be refused as not
  // finite.
  const Case cases[] = {
      {"[]", "top level: must be an object"},
      {"{}", "rooms: required"},
      {R"({"rooms": {}})", "rooms: must be an array"},
      {R"({"rooms": [], "room": []})", "room: unknown key"},
      {R"({"rooms": [{}]})", "rooms[0].uuid: required"},
      {R"({"rooms": [{"uuid": 7}]})", "rooms[0].uuid: must be a string"},
      {R"({"rooms": [{"uuid": "1234"}]})",
       R"(rooms[0].uuid: must be 32 hex digits grouped 8-4-4-4-12, got "1234")"},
      {R"({"rooms": [{"uuid": "00000000-0000-0000-0000-000000000000"}]})",
       "rooms[0].uuid: must not be the all-zero uuid"},
      {R"({"rooms": [{"uuid": "00000000-0000-0000-0000-000000000001", "anchors": {}}]})",
       "rooms[0].anchors: must be an array"},
      {withAnchor("3"), "rooms[0].anchors[0]: must be an object"},
      {withAnchor("{}"), a0 + "uuid: required"},
      {withAnchor(R"({"uuid": "00000000-0000-0000-0000-000000000001"})"),
       a0 + "uuid: duplicate of rooms[0].uuid (00000000-0000-0000-0000-000000000001)"},
      {R"({"rooms": [{"uuid": "00000000-0000-0000-0000-000000000001", "anchors": [
            {"uuid": "00000000-0000-0000-0000-00000000000a"}]},
          {"uuid": "00000000-0000-0000-0000-000000000002", "anchors": [
            {"uuid": "00000000-0000-0000-0000-00000000000A"}]}]})",
       "rooms[1].anchors[0].uuid: duplicate of rooms[0].anchors[0].uuid "
       "(00000000-0000-0000-0000-00000000000a)"},
      {anchorWith(R"("lables": ["Floor"])"), a0 + "lables: unknown key"},
      {anchorWith(R"("labels": "Floor")"), a0 + "labels: must be an array of strings"},
      {anchorWith(R"("labels": ["Floor", ""])"), a0 + "labels[1]: must be a non-empty string"},
      {anchorWith(R"("labels": [3])"), a0 + "labels[0]: must be a non-empty string"},
      {anchorWith(R"("locatable": "no")"), a0 + "locatable: must be true or false"},
      {anchorWith(R"("locatable": false, "pose": {"position": [0, 0, 0]})"),
       a0 + "pose: given for an anchor that is not locatable"},
      {anchorWith(R"("pose": [0, 0, 0])"), a0 + "pose: must be an object"},
      {anchorWith(R"("pose": {"postion": [0, 0, 0]})"), a0 + "pose.postion: unknown key"},
      {anchorWith(R"("pose": {"position": [0, 1]})"),
       a0 + "pose.position: must be an array of 3 numbers"},
      {anchorWith(R"("pose": {"rotation": [0, 90, "0"]})"),
       a0 + "pose.rotation[2]: must be a number"},
      {anchorWith(R"("pose": {"position": [0, 1e39, 0]})"),
       a0 + "pose.position[1]: must be a finite number"},
      {anchorWith(R"("plane": {"x": 0, "y": 0, "width": 0, "height": 1})"),
       a0 + "plane.width: must be a positive number"},
      {anchorWith(R"("plane": {"x": 0, "y": 0, "width": 1, "height": "2"})"),
       a0 + "plane.height: must be a positive number"},
      {anchorWith(R"("plane": {"x": 0, "y": 0, "width": 1})"), a0 + "plane.height: required"},
      {anchorWith(R"("plane": {"x": 0, "y": 0, "width": 1, "height": 1, "enabled": 1})"),
       a0 + "plane.enabled: must be true or false"},
      {anchorWith(R"("volume": {"center": [0, 0, 0], "extents": [1, -1, 1]})"),
       a0 + "volume.extents[1]: must be a positive number"},
      {anchorWith(R"("volume": {"extents": [1, 1, 1]})"), a0 + "volume.center: required"},
      {anchorWith(R"("mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": []})"),
       a0 + "mesh.indices: must hold at least one triangle"},
      {anchorWith(R"("mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                              "indices": [0, 1, 2, 0]})"),
       a0 + "mesh.indices: must be a multiple of 3 (3 per triangle), got 4"},
      {anchorWith(R"("mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                              "indices": [0, 1, 3]})"),
       a0 + "mesh.indices[2]: 3 is out of range (the mesh has 3 vertices)"},
      {anchorWith(R"("mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                              "indices": [0, -1, 2]})"),
       a0 + "mesh.indices[1]: -1 is out of range (the mesh has 3 vertices)"},
      {anchorWith(R"("mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                              "indices": [0, 1.5, 2]})"),
       a0 + "mesh.indices[1]: must be an integer"},
      {anchorWith(R"("mesh": {"vertices": [[0, 0, 0], [1, 0]], "indices": [0, 1, 0]})"),
       a0 + "mesh.vertices[1]: must be an array of 3 numbers"},
      {R"({"rooms": [{"uuid": "00000000-0000-0000-0000-000000000001", "anchors": [
            {"uuid": "00000000-0000-0000-0000-000000000002"},
            {"uuid": "00000000-0000-0000-0000-000000000003"},
            {"uuid": "00000000-0000-0000-0000-000000000004",
             "plane": {"x": 0, "y": 0, "width": -4, "height": 1}}]}]})",
       "rooms[0].anchors[2].plane.width: must be a positive number"},
  };
  for (const Case& c : cases) {
    // A fresh string per case, so that a message left by the previous case cannot satisfy this
    // one.
    std::string error;
    // EXPECT keeps the loop going after a failure, and printing the text tells which case it was.
    EXPECT_FALSE(RoomSet::parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(RoomSet, SyntaxErrorsNameLineAndColumn) {
  std::string error;
  EXPECT_FALSE(RoomSet::parse("{\n  \"rooms\": [\n    ,\n]}", error));
  EXPECT_THAT(error, testing::StartsWith("not valid JSON: "));
  EXPECT_THAT(error, testing::HasSubstr("line 3, column 5"));
}

TEST(RoomSet, AcceptsEmptyRoomsAndBareAnchors) {
  std::string error;
  // The first room leaves out its name and anchors, the second has an empty anchor list, and the
  // third holds an anchor with empty labels and an empty pose. The upper-case uuid is there to
  // show that case is not kept.
  auto set = RoomSet::parse(R"({"rooms": [
      {"uuid": "00000000-0000-0000-0000-000000000001"},
      {"uuid": "00000000-0000-0000-0000-000000000002", "name": "study", "anchors": []},
      {"uuid": "00000000-0000-0000-0000-000000000003", "anchors": [
        {"uuid": "ABCDEF00-0000-0000-0000-000000000004", "labels": [], "pose": {}}]}]})",
                            error);
  // Has to be an ASSERT, since the lines below dereference the result; the next one guards the
  // indexing in the same way.
  ASSERT_TRUE(set) << error;
  ASSERT_EQ(set->rooms().size(), 3u);
  // A missing "anchors" key reads as an empty list, not as an error.
  EXPECT_TRUE(set->rooms()[0].anchors.empty());
  EXPECT_EQ(set->rooms()[1].name, "study");
  const AnchorDescription& bare = set->rooms()[2].anchors.at(0);
  EXPECT_EQ(toUuidString(bare.uuid), "abcdef00-0000-0000-0000-000000000004");
  EXPECT_TRUE(bare.labels.empty());
  // Left out of the file, so this is the default: an anchor is locatable unless it says otherwise.
  EXPECT_TRUE(bare.locatable);
  // These test presence, not value. The empty pose object sets neither a position nor a rotation.
  EXPECT_FALSE(bare.position || bare.rotation || bare.plane || bare.volume || bare.mesh);

  // The "rooms" array is required but may be empty.
  EXPECT_TRUE(RoomSet::parse(R"({"rooms": []})", error));
}

TEST(RoomSet, FileErrorsStartWithThePath) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "room_set_test_bad_room.json";
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before load opens it.
  std::ofstream(path) << R"({"rooms": [{"uuid": "nope"}]})";
  std::string error;
  EXPECT_FALSE(RoomSet::load(path, error));
  EXPECT_EQ(error, path.string() +
                       R"(: rooms[0].uuid: must be 32 hex digits grouped 8-4-4-4-12, got "nope")");
  // Cleans up and also sets up the next check, which needs the same path to lead to no file.
  std::filesystem::remove(path);

  // `error` still holds the previous message here, so the comparison below also shows that a
  // failed load replaces the text rather than adding to it.
  EXPECT_FALSE(RoomSet::load(path, error));
  EXPECT_EQ(error, path.string() + ": cannot open the room file");
}

TEST(RoomSet, TheDefaultRoomIsTheDataRootsAndNeedsOne) {
  std::string error;
  const engine::Platform platform = test_support::testPlatform();
  EXPECT_EQ(RoomSet::defaultRoomPath(platform),
            std::filesystem::path(platform.dataPath) / "rooms" / "default_room.json");
  // Reads the real file from the data folder. Breaking that file, or giving it a second room,
  // fails this test.
  const auto shipped = RoomSet::loadDefault(platform, error);
  ASSERT_TRUE(shipped) << error;
  EXPECT_EQ(shipped->rooms().size(), 1u);

  // A default-constructed platform has no data path. The default room's path is then empty, and
  // loading reports the missing folder instead of a file that cannot be opened.
  const engine::Platform none;
  EXPECT_TRUE(RoomSet::defaultRoomPath(none).empty());
  EXPECT_FALSE(RoomSet::loadDefault(none, error));
  EXPECT_EQ(error, "no data folder is set, so there is no default room (rooms/default_room.json)");
}

}  // namespace
}  // namespace xr::test
