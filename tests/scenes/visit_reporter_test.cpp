// What the visit reporter says when the room scan gives the portal no ceiling.
#include "scenes/visit_reporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "tests/support/test_platform.h"
#include "xr/scene_model/scene_model.h"

namespace scenes {
namespace {

constexpr float kFrame = 1.0f / 72.0f;
// Starts with the colon because each reason is put directly before it to make the whole expected
// line.
const char* const kNoStart = ": the portal has nowhere to open, so the visit does not start";

// The portal scene's reporter after 1.5 s in the room `roomText` (the default room when empty),
// or with the scene permission withheld.
std::vector<VisitEvent> eventsIn(const std::string& roomText, bool permission = true) {
  // A new world for each call, so no events carry over from one room to the next.
  engine::World world(test_support::testPlatform());
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  auto& scene = world.service<xr::SceneModel>();
  std::string error;
  if (!roomText.empty()) {
    // An EXPECT, since an ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(scene.loadRoomText(roomText, error)) << error;
  }
  scene.setScenePermission(permission);
  // The room and the permission are set before the first of these steps; 108 steps of 1/72 s make
  // the 1.5 s.
  for (int i = 0; i < 108; ++i) world.step(kFrame);
  std::vector<VisitReporter*> reporters;
  world.findObjectsOfType(reporters);
  EXPECT_EQ(reporters.size(), 1u);
  // The failed count above does not stop the function, so an empty list is handled here. The
  // events are returned by value because the world is local and ends with this call.
  return reporters.empty() ? std::vector<VisitEvent>{} : reporters[0]->events();
}

// The lines that say why the visit does not start.
std::vector<std::string> whyNot(const std::vector<VisitEvent>& events) {
  std::vector<std::string> lines;
  for (const VisitEvent& e : events) {
    if (e.text.find("the visit does not start") != std::string::npos) lines.push_back(e.text);
  }
  return lines;
}

TEST(VisitReporter, SaysInOneLineWhyARoomGivesNoCeiling) {
  // Both fragments leave their brackets open: each case adds the anchors or labels and closes the
  // anchor, the room and the outer object itself.
  const std::string room = R"({"rooms": [{"uuid": "00000000-0000-0000-0000-000000000001", )";
  const std::string anchor = R"({"uuid": "00000000-0000-0000-0000-000000000002", )";
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {R"({"rooms": []})", std::string("the room scan has no rooms") + kNoStart},
      {room + R"("anchors": []}]})",
       std::string("the room scan's rooms have no anchors") + kNoStart},
      {room + R"("anchors": [)" + anchor + R"("labels": ["Floor"]}]}]})",
       std::string("the room scan has no ceiling (no locatable anchor labelled Ceiling)") +
           kNoStart},
      // A ceiling the loader cannot place is no ceiling either.
      {room + R"("anchors": [)" + anchor + R"("labels": ["Ceiling"], "locatable": false}]}]})",
       std::string("the room scan has no ceiling (no locatable anchor labelled Ceiling)") +
           kNoStart},
  };
  for (const auto& c : cases) {
    const std::vector<VisitEvent> events = eventsIn(c.text);
    // Comparing whole lists also demands that the reason appears exactly once in the 108 frames,
    // not once a frame.
    EXPECT_EQ(whyNot(events), std::vector<std::string>{c.line}) << c.text;
    // Searching backwards from position 0 can match only at the start, so 0 means the text begins
    // with the prefix.
    for (const VisitEvent& e : events) EXPECT_NE(e.text.rfind("ceiling chosen", 0), 0u) << c.text;
  }
}

TEST(VisitReporter, SaysNothingOfTheSortWhenTheCeilingIsChosen) {
  const std::vector<VisitEvent> events = eventsIn("");
  EXPECT_TRUE(whyNot(events).empty());
  // An empty event list would pass the check above as well, and front() needs at least one event.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().text.rfind("ceiling chosen", 0), 0u) << events.front().text;
}

TEST(VisitReporter, SaysSoWhenTheRoomScanCannotBeRead) {
  // The empty text keeps the default room, in which the test above finds a ceiling, so the
  // withheld permission alone makes the difference.
  EXPECT_EQ(whyNot(eventsIn("", /*permission=*/false)),
            std::vector<std::string>{std::string("the room scan cannot be read (no scene "
                                                 "permission)") +
                                     kNoStart});
}

}  // namespace
}  // namespace scenes
