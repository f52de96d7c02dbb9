// The transporter's events re-raised for the objects whose names pass the filter.
#include "portal/transporter_event_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using Lines = std::vector<std::string>;

// The filter is a case-sensitive substring test on the object's name, with "*" and the empty
// string letting every name through. Two names that differ in the case of the B show this: "Ball"
// is found in "RedBall" but not in "ball", and the other way round for "ball".
TEST(EventFilter, AnObjectPassesWhenItsNameHoldsTheFilterExactly) {
  QuietWorld world;
  PortalableObject& red = makePortalable(world, "RedBall", {});
  PortalableObject& lower = makePortalable(world, "ball", {});
  TransportPortal a = makeTransportPortal(world, "A");
  auto& filter = a.transporter->sceneObject().addComponent<TransporterEventFilter>();
  // A newly added filter lets everything pass until a test or scene narrows it.
  EXPECT_EQ(filter.NameFilter, "*");
  struct Case {
    const char* filter;
    bool red, lower;
  };
  // "RedBall!" is one character longer than the longer name, so a filter that merely starts like
  // the name must still fail.
  for (const Case c : {Case{"*", true, true}, Case{"", true, true}, Case{"Ball", true, false},
                       Case{"ball", false, true}, Case{"RedBall!", false, false}}) {
    filter.NameFilter = c.filter;
    EXPECT_EQ(filter.AllowedByFilter(&red), c.red) << c.filter;
    EXPECT_EQ(filter.AllowedByFilter(&lower), c.lower) << c.filter;
  }
}

TEST(EventFilter, ItReRaisesTheFourEventsOfTheTransporterForObjectsThatPass) {
  // Declared before the world so that it is destroyed after it; the listeners below keep a
  // reference to this log.
  EventLog filtered;
  QuietWorld world;
  // A stands at the origin and B ten units along x, facing the opposite way, so an x coordinate
  // alone tells which portal an object is at.
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 0}, kFaceEast});
  pair(a, b);
  auto& filter = a.transporter->sceneObject().addComponent<TransporterEventFilter>();
  filter.NameFilter = "Ball";
  // Builds one listener per event. The label is captured as a pointer, which is fine for the
  // string literals passed here because they live for the whole program.
  auto add = [&](const char* what) {
    return [&filtered, what](PortalableObject* o) {
      filtered.lines.push_back(std::string(what) + " " + o->sceneObject().name());
    };
  };
  filter.OnObjectEnteredPortal.addListener(add("entered"));
  filter.OnObjectExitedPortal.addListener(add("exited"));
  filter.OnObjectTransportedToHere.addListener(add("to here"));
  filter.OnObjectTransportedAwayFromHere.addListener(add("away"));

  PortalableObject& ball = makePortalable(world, "RedBall", {0.3f, 0, 0});
  // The cube makes the same trip as the ball, so its absence from the log can only come from its
  // name.
  PortalableObject& cube = makePortalable(world, "Cube", {0.3f, 0.3f, 0});
  for (PortalableObject* p : {&ball, &cube})
    a.transporter->ExternalTriggerEnter(p->sceneObject(), true);
  // Moving x from 0.3 to -0.1 takes both objects across A's plane at x = 0; the crossing is
  // noticed in the next step, not here.
  ball.transform().setPosition({-0.1f, 0, 0});
  cube.transform().setPosition({-0.1f, 0.3f, 0});
  world.step(kFrame);
  // A's own events; arriving at A through B would raise "to here".
  EXPECT_EQ(filtered.lines, (Lines{"entered RedBall", "exited RedBall", "away RedBall"}));
  // The return trip: the ball enters B's trigger and is put just past B's plane at x = 10, so the
  // next step brings it out at A. Only the last line is compared, as that step may log other
  // events too.
  b.transporter->ExternalTriggerEnter(ball.sceneObject(), true);
  ball.transform().setPosition({10.1f, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(filtered.lines.back(), "to here RedBall");

  // Disabled, it hears nothing more.
  filtered.lines.clear();
  filter.setEnabled(false);
  a.transporter->ExternalTriggerExit(ball.sceneObject(), true);
  a.transporter->ExternalTriggerEnter(ball.sceneObject(), true);
  EXPECT_TRUE(filtered.lines.empty());
  // The listener count shows that disabling really unsubscribes, rather than leaving a listener
  // that ignores its calls.
  EXPECT_EQ(a.transporter->OnObjectEnteredPortal.listenerCount(), 0);
}

TEST(EventFilter, WithoutATransporterItWarnsAndStaysInert) {
  QuietWorld world;
  // The capture needs the world's logger and has to be in place before the component is added,
  // since the warning comes during addComponent.
  engine::LogCapture log{world.logger()};
  SceneObject& o = world.createObject("Lonely");
  auto& filter = o.addComponent<TransporterEventFilter>();
  EXPECT_TRUE(log.contains("Could not find a PortalTransporter component"));
  filter.setEnabled(false);  // nothing to unsubscribe from
  // The count is still one, so disabling the inert filter neither looks for the transporter again
  // nor repeats the warning.
  EXPECT_EQ(log.count("Could not find a PortalTransporter component"), 1);
}

}  // namespace
}  // namespace Quendal::Luminarch::test
