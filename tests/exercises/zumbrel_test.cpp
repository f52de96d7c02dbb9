// The zone-limited flight: zones reported by the trigger volumes set its force and speed cap,
// and its narration sequence starts the flight.
#include "exercises/zumbrel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/exercises/flight_fixture.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"
#include "xr/body_tracking.h"

namespace exercises_test {
namespace {

using engine::SceneObject;
using engine::Vector3;
using pos = Zumbrel::pos;

// A rig with a fully wired flight in its own world. Members are built in the order declared: the
// log capture needs the world's logger, the rig needs the world, and the flight is added to the
// rig's object. The constructor body then fills in what the flight refers to. Zones are optional,
// so a test that does not call addZones or zone gets no trigger reports.
struct ZoneFlight {
  ZoneFlight() {
    flight.left = rig.left.transform();
    flight.right = rig.right.transform();
    flight.head = rig.head.transform();
    flight.AS = rig.object.addComponent<engine::AudioSource>();
    for (auto* mesh : {&flight.me, &flight.wrapper}) {
      auto& r = world.createObject("Avatar", &rig.object.transform())
                    .addComponent<engine::SkinnedMeshRenderer>();
      r.setEnabled(false);
      *mesh = r;
    }
    flight.LMO = rig.object.addComponent<xr::BodyTracking>();
    flight.first = engine::AudioClip::create(world, "first", 22050, 1, 22050);
    flight.gul = engine::AudioClip::create(world, "gul", 22050, 1, 22050);
    flight.second = engine::AudioClip::create(world, "second", 22050, 1, 22050);
  }
  // An inner and an outer volume around the origin. Enters of one step arrive in the order the
  // volumes were made: a rig that starts in both ends up inside.
  void addZones(float inner, float outer) {
    // Outer must stay first: at the origin both volumes report, wall and then inside, and the last
    // report decides the zone.
    zone("Outer", outer, pos::wall);
    zone("Inner", inner, pos::inside);
  }
  trigger& zone(const std::string& name, float radius, pos kind) {
    SceneObject& o = world.createObject(name);
    auto& shape = o.addComponent<engine::SphereCollider>();
    shape.setRadius(radius);
    shape.setIsTrigger(true);
    auto& t = o.addComponent<trigger>();
    t.FD = flight;
    t.pos = kind;
    return t;
  }

  engine::World world;
  engine::LogCapture log{world.logger()};
  FlightRig rig{world};
  Zumbrel& flight = rig.object.addComponent<Zumbrel>();
};

TEST(Zumbrel, TheNarrationStartsTheFlightOnItsTimes) {
  ZoneFlight z;
  struct Mark {
    std::string log;
    double time;
  };
  std::vector<Mark> marks;
  double readyAt = -1;
  while (z.world.time().timeAsDouble() < 40) {
    // The count before the step marks off the lines this step adds, so each line is looked at once
    // and gets the time of its own step.
    const std::size_t lines = z.log.lines().size();
    z.world.step(test_support::kFrame);
    for (std::size_t i = lines; i < z.log.lines().size(); ++i) {
      const std::string& text = z.log.lines()[i].text;
      if (text.size() == 1) marks.push_back({text, z.world.time().timeAsDouble()});
    }
    // Checked once, at the first step that shows ready set: later the clip moves on to second and
    // LMO is switched off again, as the end of the test expects.
    if (readyAt < 0 && z.flight.ready) {
      readyAt = z.world.time().timeAsDouble();
      EXPECT_TRUE(z.flight.me->enabled());
      EXPECT_TRUE(z.flight.wrapper->enabled());
      EXPECT_TRUE(z.flight.LMO->enabled());
      EXPECT_EQ(z.flight.AS->clip(), z.flight.gul.get());
    }
  }
  const Mark expected[] = {{"1", 7}, {"2", 28}, {"3", 31}, {"4", 32}};
  ASSERT_EQ(marks.size(), std::size(expected));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].log, expected[i].log);
    // Each wait may end up to a frame late.
    EXPECT_NEAR(marks[i].time, expected[i].time, 5.0 / 72) << expected[i].log;
  }
  EXPECT_NEAR(readyAt, 31, 5.0 / 72);
  EXPECT_FALSE(z.flight.LMO->enabled());
  EXPECT_EQ(z.flight.AS->clip(), z.flight.second.get());
  EXPECT_TRUE(z.flight.AS->loop());
  EXPECT_TRUE(z.flight.AS->isPlaying());
}

TEST(Zumbrel, BeforeAnyZoneReportTheRigIsInsideAndSlow) {
  ZoneFlight z;
  z.flight.ready = true;
  EXPECT_EQ(z.flight._pos, pos::inside);
  z.rig.armsForward(0.6f);
  z.rig.step(2);
  // One twentieth of the outside force: 8.2944 / 20 * 0.02 is about 0.0083, against 0.166 outside.
  EXPECT_NEAR(z.rig.body.velocity().z, 8.2944f / 20 * 0.02f, 1e-4f);
  // Gaining about 0.0083 a step, a speed of 1 takes some 121 steps, so 300 reach the cap and show
  // that it holds.
  z.rig.step(300);
  EXPECT_NEAR(z.rig.body.velocity().magnitude(), 1, 0.02f);
}

TEST(Zumbrel, OutsideTheForceIsFullAndTheCapFourMetresASecond) {
  ZoneFlight z;
  z.flight.ready = true;
  z.flight.Outside();
  z.rig.armsForward(0.6f);
  z.rig.step(2);
  EXPECT_NEAR(z.rig.body.velocity().z, 8.2944f * 0.02f, 1e-3f);
  // At about 0.166 a step the cap of 4 comes after some 25 steps; the rest show the speed staying
  // there.
  z.rig.step(100);
  EXPECT_NEAR(z.rig.body.velocity().magnitude(), 4, 0.2f);
}

TEST(Zumbrel, LeavingAndComingBackThroughTheZones) {
  ZoneFlight z;
  z.addZones(3, 6);
  z.rig.step();
  std::vector<pos> seen;
  auto watch = [&](float x) {
    z.rig.object.transform().setPosition({x, 0, 0});
    z.rig.step(2);
    // Only changes are recorded, so the list shows the order of the zones and not how long the rig
    // stayed in each.
    if (seen.empty() || seen.back() != z.flight._pos) seen.push_back(z.flight._pos);
  };
  for (float x = 0; x <= 8; x += 0.25f) watch(x);
  for (float x = 8; x >= 0; x -= 0.25f) watch(x);
  EXPECT_EQ(seen, (std::vector<pos>{pos::inside, pos::wall, pos::outside, pos::wall, pos::inside}));
}

TEST(Zumbrel, ZoneReportsOfOtherCollidersAreIgnored) {
  ZoneFlight z;
  z.rig.object.setTag("Untagged");
  z.addZones(3, 6);
  z.rig.step();
  // At x = 10 the rig is past the outer radius of 6; had the zone reports counted, the zone would
  // no longer be the initial inside.
  z.rig.object.transform().setPosition({10, 0, 0});
  z.rig.step(3);
  EXPECT_EQ(z.flight._pos, pos::inside);
}

}  // namespace
}  // namespace exercises_test
