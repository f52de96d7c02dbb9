// The portal transporter: registering what comes into the trigger volume from the front, releasing
// it, and the per-frame hand-over to the partner with its events in their exact order.
#include "portal/portal_transporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portal/clone_renderer.h"
#include "portal/portal_affector_sphere.h"
#include "portal/transform_through_portal.h"
#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using Lines = std::vector<std::string>;

// A faces +x at the origin, B faces −x ten metres along x: through the pair an object keeps its
// heading and jumps ten metres.
class Transport : public ::testing::Test {
 protected:
  Transport() {
    pair(a, b);
    // The label starts every line this transporter logs, so an expected line such as "A
    // OnObjectExitedPortal Ball" names both the side and the object.
    events.watch(*a.transporter, "A");
    events.watch(*b.transporter, "B");
  }

  // Registered at A the way the partner's hand-over does it, wherever it stands.
  PortalableObject& registeredAtA(const std::string& name, const Vector3& at) {
    // Callers place the object at x above 0. With true as the second argument of the entry below,
    // an object on or behind A's plane is not registered.
    PortalableObject& p = makePortalable(world, name, at);
    // Watching begins before the entry, but the entry is logged by A and not by the object, whose
    // own lines are the pre-move and post-move ones.
    events.watch(p);
    a.transporter->ExternalTriggerEnter(p.sceneObject(), true);
    return p;
  }

  EventLog events;  // outlives the world, whose teardown still raises exits
  QuietWorld world;
  // Declared after the world because it attaches to that world's logger.
  engine::LogCapture log{world.logger()};
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 0}, kFaceEast});
};

TEST_F(Transport, EnteringTwiceFromTheFrontRegistersOnceWithOneEvent) {
  PortalableObject& p = registeredAtA("Ball", {0.5f, 0, 0});
  // A repeated entry has to be harmless, since physics and a hand-over can both report the same
  // object.
  a.transporter->ExternalTriggerEnter(p.sceneObject(), true);
  // Asserted, because the next line reads the first element.
  ASSERT_EQ(a.transporter->portalableObjects.size(), 1u);
  EXPECT_EQ(a.transporter->portalableObjects[0].get(), &p);
  // Registering also marks the object itself with the portal it is in; releasing clears the mark.
  EXPECT_EQ(p._inPortal.get(), a.portal);
  EXPECT_EQ(events.lines, (Lines{"A OnObjectEnteredPortal Ball"}));
}

TEST_F(Transport, TwoCollidersOnOneObjectEnteringTogetherRegisterItOnce) {
  PortalableObject& p = makePortalable(world, "Ball", {3, 0, 0});
  // A second collider on the same object gives it a second trigger report.
  p.sceneObject().addComponent<engine::BoxCollider>().setSize(Vector3::one() * 0.05f);
  events.watch(p);
  // Frames run with the ball outside at x = 3, so that the jump to 0.5 is a real entry for physics
  // and not a starting overlap.
  test_support::stepFrames(world, 2);
  p.transform().setPosition({0.5f, 0, 0});
  test_support::stepFrames(world, 4);
  EXPECT_EQ(a.transporter->portalableObjects.size(), 1u);
  EXPECT_EQ(events.lines, (Lines{"A OnObjectEnteredPortal Ball"}));
}

TEST_F(Transport, NothingComingInFromBehindOrOnThePlaneIsRegistered) {
  // World x −0.1 is 0.1 behind A; x 0 lies on its plane.
  for (const float x : {-0.1f, 0.0f}) {
    PortalableObject& p = makePortalable(world, "Ball", {x, 0, 0});
    // The front test is strict: a distance of 0 is refused just like −0.1.
    a.transporter->ExternalTriggerEnter(p.sceneObject(), true);
    EXPECT_TRUE(a.transporter->portalableObjects.empty()) << x;
    EXPECT_FALSE(p._inPortal) << x;
  }
  EXPECT_TRUE(events.lines.empty());
}

TEST_F(Transport, AHandOverRunsItsEventsInOrderAndMovesTheObjectLast) {
  PortalableObject& p = registeredAtA("Ball", {0.3f, 0, 0});
  Vector3 whenArrivalAnnounced;
  // Records where the object is at the moment of the arrival event, which the final position alone
  // could not tell.
  b.transporter->OnObjectTransportedToHere.addListener(
      [&](PortalableObject* o) { whenArrivalAnnounced = o->transform().position(); });
  // Drops the entry event from registering, so the list below holds the hand-over and nothing
  // else.
  events.lines.clear();

  p.transform().setPosition({-0.1f, 0.2f, 0.05f});  // just through A
  world.step(kFrame);

  // A lets go first, then B registers the object and announces it, and only then does the object
  // move, between its own two events. A's away event closes the sequence. A listener to the
  // arrival event that needs the new position must wait for the post-move event.
  EXPECT_EQ(events.lines, (Lines{"A OnObjectExitedPortal Ball", "B OnObjectEnteredPortal Ball",
                                 "B OnObjectTransportedToHere Ball", "Ball pre-move",
                                 "Ball post-move", "A OnObjectTransportedAwayFromHere Ball"}));
  // Still the place just behind A, since the move comes after the announcement.
  EXPECT_TRUE(near(whenArrivalAnnounced, {-0.1f, 0.2f, 0.05f}));
  // 0.1 in front of B, the sideways offset mirrored by the half turn and the pair's turn.
  EXPECT_TRUE(near(p.transform().position(), {9.9f, 0.2f, 0.05f}));
  EXPECT_TRUE(a.transporter->portalableObjects.empty());
  // B lists the object during the hand-over itself, without waiting for physics to report it in
  // B's volume.
  ASSERT_EQ(b.transporter->portalableObjects.size(), 1u);
  EXPECT_EQ(p._inPortal.get(), b.portal);
}

TEST_F(Transport, WithoutAPartnerTransporterOnlyTheMoveAndTheAwayEventHappen) {
  // Declared before its world for the same reason as the fixture's log: tearing the world down can
  // still raise events.
  EventLog log2;
  QuietWorld w;
  TransportPortal from = makeTransportPortal(w, "A", {{0, 0, 0}, kFaceWest});
  // The last argument leaves out the transporter, so B is a portal with a surface that can receive
  // the object but cannot register it.
  TransportPortal to = makeTransportPortal(w, "B", {{10, 0, 0}, kFaceEast, Vector3::one(), false});
  pair(from, to);
  log2.watch(*from.transporter, "A");
  PortalableObject& p = makePortalable(w, "Ball", {0.3f, 0, 0});
  log2.watch(p);
  from.transporter->ExternalTriggerEnter(p.sceneObject(), true);
  log2.lines.clear();

  p.transform().setPosition({-0.1f, 0, 0});
  w.step(kFrame);
  // No exit from A and no event from B: releasing and registering belong to the hand-over between
  // two transporters, while the move needs just the two portals.
  EXPECT_EQ(log2.lines,
            (Lines{"Ball pre-move", "Ball post-move", "A OnObjectTransportedAwayFromHere Ball"}));
  EXPECT_TRUE(near(p.transform().position(), {9.9f, 0, 0}));
  // Still registered at A until physics says it has left A's volume.
  EXPECT_EQ(from.transporter->portalableObjects.size(), 1u);
}

TEST_F(Transport, AnObjectOnThePlaneIsNotHandedOver) {
  PortalableObject& p = makePortalable(world, "Ball", {0, 0, 0});
  // With false the front test is skipped, which is how an object can be listed while it stands
  // exactly on the plane.
  a.transporter->ExternalTriggerEnter(p.sceneObject(), false);  // a hand-over registers anywhere
  ASSERT_EQ(a.transporter->portalableObjects.size(), 1u);
  // The hand-over needs the object strictly behind the surface. At a distance of 0 it stays listed
  // at A and does not move.
  world.step(kFrame);
  EXPECT_TRUE(near(p.transform().position(), Vector3::zero()));
  EXPECT_EQ(a.transporter->portalableObjects.size(), 1u);
}

TEST_F(Transport, TwoObjectsBehindTheSurfaceAreBothHandedOverInOneFrame) {
  PortalableObject& first = registeredAtA("First", {0.3f, 0, 0});
  // Set 0.3 above the first, so each arrival can be checked by its own height.
  PortalableObject& second = registeredAtA("Second", {0.3f, 0.3f, 0});
  first.transform().setPosition({-0.1f, 0, 0});
  second.transform().setPosition({-0.1f, 0.3f, 0});
  // A hand-over takes the object off the list being worked through. Both must still go in this one
  // frame, with neither skipped because the other was removed.
  world.step(kFrame);
  EXPECT_TRUE(near(first.transform().position(), {9.9f, 0, 0}));
  EXPECT_TRUE(near(second.transform().position(), {9.9f, 0.3f, 0}));
  EXPECT_TRUE(a.transporter->portalableObjects.empty());
  EXPECT_EQ(b.transporter->portalableObjects.size(), 2u);
}

TEST_F(Transport, AnObjectThatMayNotMoveByItselfStaysBehindTheSurface) {
  PortalableObject& p = registeredAtA("Ball", {0.3f, 0, 0});
  // The object is registered as usual; the switch is looked at when the hand-over is due.
  p.PortallingEnabled = false;
  p.transform().setPosition({-0.1f, 0, 0});
  events.lines.clear();
  world.step(kFrame);
  EXPECT_TRUE(near(p.transform().position(), {-0.1f, 0, 0}));
  // The switch blocks the whole sequence and not just the move, otherwise A would release an
  // object that is still on its side.
  EXPECT_TRUE(events.lines.empty());
}

TEST_F(Transport, AColliderOnAChildOfAPortalableObjectRegistersNothing) {
  PortalableObject& p = makePortalable(world, "Ball", {0.5f, 0, 0});
  SceneObject& child = world.createObject("Part", &p.transform());
  auto& collider = child.addComponent<engine::SphereCollider>();
  // Called directly with the child's collider. The lookup stays on the collider's own object and
  // does not climb to the parent, so the ball is not registered through its part.
  a.transporter->onTriggerEnter(collider);
  EXPECT_TRUE(a.transporter->portalableObjects.empty());
}

TEST_F(Transport, ADestroyedObjectIsPassedOverAndStaysListed) {
  PortalableObject& gone = registeredAtA("Gone", {0.3f, 0, 0});
  PortalableObject& p = registeredAtA("Ball", {0.3f, 0, 0});
  // The list holds references that turn empty when their object is destroyed, and nothing takes
  // the entry out.
  world.destroyImmediate(gone.sceneObject());
  p.transform().setPosition({-0.1f, 0, 0});
  // The empty entry comes first in the list, so the frame has to step over it to reach the ball.
  world.step(kFrame);
  EXPECT_TRUE(near(p.transform().position(), {9.9f, 0, 0}));
  ASSERT_EQ(a.transporter->portalableObjects.size(), 1u);
  // The one entry left is the empty one. Code that walks this list must check each reference
  // before using it.
  EXPECT_FALSE(a.transporter->portalableObjects[0]);
}

TEST_F(Transport, LeavingReleasesThePortalableTheCloneAndTheSphere) {
  SceneObject& ball = makePortalable(world, "Ball", {0.5f, 0, 0}).sceneObject();
  auto& clone = ball.addComponent<CloneRenderer>();
  auto& sphere = ball.addComponent<PortalAffectorSphere>();
  // One entry fills three lists, one for each kind of component found on the object.
  a.transporter->ExternalTriggerEnter(ball, true);
  EXPECT_EQ(a.transporter->cloneObjects.count(engine::Ref<CloneRenderer>(clone)), 1u);
  ASSERT_EQ(a.transporter->portalAffectorSpheres.size(), 1u);
  // Each component is told its portal as well as being listed, and the exit has to undo both.
  EXPECT_EQ(clone.inPortal(), a.portal);
  EXPECT_EQ(sphere.inPortal(), a.portal);
  events.lines.clear();

  a.transporter->ExternalTriggerExit(ball, true);
  EXPECT_TRUE(a.transporter->portalableObjects.empty());
  EXPECT_TRUE(a.transporter->cloneObjects.empty());
  EXPECT_TRUE(a.transporter->portalAffectorSpheres.empty());
  EXPECT_EQ(clone.inPortal(), nullptr);
  EXPECT_EQ(sphere.inPortal(), nullptr);
  EXPECT_FALSE(ball.getComponent<PortalableObject>()->_inPortal);
  // Three components are released but there is one event: the transporter's exit event is raised
  // for the portalable object alone.
  EXPECT_EQ(events.lines, (Lines{"A OnObjectExitedPortal Ball"}));
  // Leaving again finds nothing to release.
  a.transporter->ExternalTriggerExit(ball, true);
  // The count is still 1, so an exit that finds nothing listed raises no event.
  EXPECT_EQ(events.lines.size(), 1u);
}

TEST_F(Transport, ADisabledComponentIsNotRegistered) {
  PortalableObject& p = makePortalable(world, "Ball", {0.5f, 0, 0});
  // The component is still on the object, but a disabled one is passed over on entry.
  p.setEnabled(false);
  a.transporter->ExternalTriggerEnter(p.sceneObject(), true);
  EXPECT_TRUE(a.transporter->portalableObjects.empty());
}

TEST_F(Transport, ADisabledTransporterKeepsItsObjectsAndHandsNothingOver) {
  PortalableObject& p = registeredAtA("Ball", {0.3f, 0, 0});
  // Disabling stops the work done each frame but does not empty the list or clear what is
  // registered.
  a.transporter->setEnabled(false);
  p.transform().setPosition({-0.1f, 0, 0});
  test_support::stepFrames(world, 3);
  EXPECT_TRUE(near(p.transform().position(), {-0.1f, 0, 0}));
  EXPECT_EQ(a.transporter->portalableObjects.size(), 1u);
  a.transporter->setEnabled(true);
  // The ball is still listed and still behind the surface, so the first frame after enabling hands
  // it over without a new entry.
  world.step(kFrame);
  EXPECT_TRUE(near(p.transform().position(), {9.9f, 0, 0}));
}

TEST(TransporterSetUp, InitialiseMakesItsColliderATriggerAndWarnsOfWhatIsMissing) {
  struct Case {
    bool collider, body, portal;
    std::vector<std::string> missing;  // the object name's continuation of each warning
  };
  const std::string tag = "<color=#FFB900><b>[PORTALS] </b></color>";
  const std::string noCollider =
      "T has a PortalTransporter Component but no trigger Collider, add a big enough Collider for "
      "things to hit it before reaching the actual portal.";
  const std::string noBody =
      "T has a PortalTransporter Component but no RigidBody Component. Add a (Kinematic) "
      "Rigidbody Component to this GameObject.";
  const std::string noPortal =
      "T has a PortalTransporter Component but no Portal Component, add a Portal Component to "
      "this or a parent GameObject.";
  // Each row takes away one part, and the last takes away all three. The warnings come in a fixed
  // order: collider, body, portal.
  const Case cases[] = {{true, true, true, {}},
                        {false, true, true, {noCollider}},
                        {true, false, true, {noBody}},
                        {true, true, false, {noPortal}},
                        {false, false, false, {noCollider, noBody, noPortal}}};
  for (const Case& c : cases) {
    QuietWorld world;
    // Attached before anything is built, because the warnings appear while the components are
    // being enabled.
    engine::LogCapture log{world.logger()};
    engine::BoxCollider* collider = nullptr;
    PortalTransporter* transporter = nullptr;
    {
      // The inner block closes the build scope before the checks, which look at what the set-up
      // has done.
      World::BuildScope scope(world);
      SceneObject& parent = world.createObject("P");
      if (c.portal) parent.addComponent<Portal>();
      SceneObject& t = world.createObject("T", &parent.transform());
      // Left as a plain collider, so the trigger flag checked below can only have been set by the
      // transporter.
      if (c.collider) collider = &t.addComponent<engine::BoxCollider>();
      if (c.body) t.addComponent<engine::Rigidbody>().setIsKinematic(true);
      transporter = &t.addComponent<PortalTransporter>();
    }
    if (collider != nullptr) {
      EXPECT_TRUE(collider->isTrigger());
      EXPECT_EQ(transporter->MyCollider.get(), collider);
    }
    // The Portal sits on the parent, so this also shows that the search goes upwards from the
    // transporter's own object.
    EXPECT_EQ(transporter->GetPortal() != nullptr, c.portal);
    std::vector<std::string> warnings;
    for (const auto& line : log.lines()) {
      // Keeps just this component's warnings; other messages in the log would upset the
      // comparison. The tag is cut off so that the rest can be compared with the texts above.
      if (line.level == engine::LogLevel::Warning && line.text.starts_with(tag + "T has"))
        warnings.push_back(line.text.substr(tag.size()));
    }
    // The transporter's own enable, and its portal's, both run the set-up.
    std::vector<std::string> expected;
    // With a portal each missing part is reported twice; a missing body alone gives two lines. The
    // last row has no portal to run the set-up again, so its three texts appear once.
    for (int run = 0; run < (c.portal ? 2 : 1); ++run)
      expected.insert(expected.end(), c.missing.begin(), c.missing.end());
    EXPECT_EQ(warnings, expected) << c.collider << c.body << c.portal;
  }
}

// Physics carries an object into the trigger volume and out of it; a ball with a body flies
// through a pair that turns it by a right angle (in through A facing +x, out of B facing +z).
class TransportPhysics : public ::testing::Test {
 protected:
  TransportPhysics() {
    pair(a, b);
    events.watch(*a.transporter, "A");
    events.watch(*b.transporter, "B");
  }

  EventLog events;
  QuietWorld world;
  TransportPortal a = makeTransportPortal(world, "A", {{0, 1, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 1, 5}, kFaceNorth});
};

TEST_F(TransportPhysics, ABallThroughTheEntryLeavesThePartnerWithItsVelocityTurnedByThePair) {
  // The last argument gives the ball a rigid body. It starts outside A's volume, so the entry must
  // come from physics.
  PortalableObject& ball = makePortalable(world, "Ball", {3, 1.1f, 0.1f}, true);
  events.watch(ball);
  auto* body = ball.sceneObject().getComponent<engine::Rigidbody>();
  // At 4 m/s the 3 m to A's surface take 0.75 s, or 54 frames of 1/72 s. The small sideways parts
  // make sure that all three axes are turned.
  body->setVelocity({-4, 0.2f, 0.3f});
  Vector3 before, after;
  // The velocity is taken at the hand-over and not at the launch, so anything physics does to it
  // on the way does not disturb the comparison.
  ball.OnPrePortalEvent.addListener([&](PortalableObject*, Portal*) { before = body->velocity(); });
  ball.OnPostPortalEvent.addListener([&](PortalableObject*, Portal*) { after = body->velocity(); });

  // The post-move listener is what makes this non-zero, so stepping ends once the ball has gone
  // through.
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return after != Vector3::zero(); }, 72));
  EXPECT_TRUE(near(after, TransformThroughPortal::direction(a.surface->transform(),
                                                            b.surface->transform(), before)));
  // Neither portal is scaled, so the pair turns the velocity without changing its length.
  EXPECT_NEAR(after.magnitude(), before.magnitude(), 1e-4f);
  // Out of B's front, heading away from it.
  EXPECT_GT(after.z, 3.9f);
  EXPECT_GT(ball.transform().position().z, 5);
  // The first line comes from physics and the other six from the hand-over, in the same order as
  // for an object without a body.
  EXPECT_EQ(events.lines,
            (Lines{"A OnObjectEnteredPortal Ball", "A OnObjectExitedPortal Ball",
                   "B OnObjectEnteredPortal Ball", "B OnObjectTransportedToHere Ball",
                   "Ball pre-move", "Ball post-move", "A OnObjectTransportedAwayFromHere Ball"}));

  // Flying on, it leaves B's volume: physics releases it there.
  test_support::stepSeconds(world, 1);
  EXPECT_TRUE(b.transporter->portalableObjects.empty());
  // The hand-over put the ball on B's list, and the exit physics reports later takes it off again.
  EXPECT_EQ(events.lines.back(), "B OnObjectExitedPortal Ball");
}

TEST_F(TransportPhysics, TriggerReportsReachADisabledTransporter) {
  // Disabling stops the hand-over but not the trigger callbacks, so the list stays up to date for
  // when the transporter is enabled again.
  a.transporter->setEnabled(false);
  PortalableObject& ball = makePortalable(world, "Ball", {3, 1, 0}, true);
  ball.sceneObject().getComponent<engine::Rigidbody>()->setVelocity({-4, 0, 0});
  // Ends as soon as the ball is listed, before it has reached the surface, so the entry is the one
  // event to expect.
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return !a.transporter->portalableObjects.empty(); }, 72));
  EXPECT_EQ(events.lines, (Lines{"A OnObjectEnteredPortal Ball"}));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
