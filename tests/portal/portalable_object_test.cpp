// Portalable objects: what they move and how (scale, pose, velocities), when they refuse, the
// master and its followers, the walls they pass, the clones they hand over and the proxy.
#include "portal/portalable_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/message.h"
#include "engine/physics/physics.h"
#include "portal/clone_renderer.h"
#include "portal/portal_renderer.h"
#include "portal/transform_target_of_portalable_object.h"
#include "portal/transform_through_portal.h"
#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using test_support::sameRotation;

// A faces +x at the origin; B faces +z at (10, 0, 5): through the pair headings turn by 90°.
class Portalable : public ::testing::Test {
 protected:
  // The body runs after the members below are built, so both portals exist when they are linked.
  Portalable() { pair(a, b); }

  // Expected values come from the same mapping the component is meant to use, so these tests check
  // what gets moved and when, not the formula. Take the expected value before the move, because
  // the position passed in changes with it. Example: (-0.1, 0.2, 0.3) is (0.3, 0.2, 0.1) in A's
  // space, (-0.3, 0.2, -0.1) in B's, and (10.3, 0.2, 5.1) in the world.
  Vector3 mappedPoint(const Vector3& p) const {
    return TransformThroughPortal::point(a.surface->transform(), b.surface->transform(), p);
  }
  Quaternion mappedRotation(const Quaternion& r) const {
    return TransformThroughPortal::rotation(a.surface->transform(), b.surface->transform(), r);
  }

  // Declaration order matters: the log and both portals are built from the world, so it has to
  // come first, and it is then destroyed last.
  QuietWorld world;
  engine::LogCapture log{world.logger()};
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 5}, kFaceNorth});
};

TEST_F(Portalable, WithoutATargetItMovesItselfThroughThePair) {
  PortalableObject& p = makePortalable(world, "Ball", {-0.1f, 0.2f, 0.3f});
  p.transform().setRotation(Quaternion::euler(10, 20, 30));
  // No target was assigned, so the component has filled in its own transform by the time it is
  // built.
  EXPECT_EQ(p.TransformToPortal.get(), &p.transform());
  const Vector3 expected = mappedPoint(p.transform().position());
  const Quaternion turned = mappedRotation(p.transform().rotation());
  ASSERT_TRUE(p.PortalFrom(a.portal, false));
  EXPECT_TRUE(near(p.transform().position(), expected));
  EXPECT_TRUE(sameRotation(p.transform().rotation(), turned));
  // 0.1 behind A becomes 0.1 in front of B.
  EXPECT_NEAR(b.surface->transform().inverseTransformPoint(p.transform().position()).z, -0.1f,
              1e-5f);
}

TEST_F(Portalable, OnARigsHeadItMovesTheWholeRig) {
  SceneObject& rig = world.createObject("Rig");
  rig.transform().setPosition({1, 0, 0});
  PortalableObject& head = makePortalable(world, "Head", {-0.1f, 1.7f, 0}, false, &rig.transform());
  // From here on the rig is what moves, and the head follows as its child. The rig goes from (1,
  // 0, 0) to (10, 0, 4), which is behind B, while the head goes from (-0.1, 1.7, 0) to (10, 1.7,
  // 5.1), just in front of it. Mapping the head as well as the rig would move it twice, which the
  // unchanged local position rules out.
  head.TransformToPortal = rig.transform();
  const Vector3 headLocal = head.transform().localPosition();
  const Vector3 rigTo = mappedPoint(rig.transform().position());
  ASSERT_TRUE(head.PortalFrom(a.portal, false));
  EXPECT_TRUE(near(rig.transform().position(), rigTo));
  EXPECT_TRUE(near(head.transform().localPosition(), headLocal));
  EXPECT_TRUE(near(head.transform().position(), mappedPoint({-0.1f, 1.7f, 0})));
}

TEST_F(Portalable, VelocitiesAreTurnedAndKeepTheirLength) {
  PortalableObject& p = makePortalable(world, "Ball", {-0.1f, 0, 0}, true);
  auto* body = p.sceneObject().getComponent<engine::Rigidbody>();
  SceneObject& extraObject = world.createObject("Extra");
  auto& extra = extraObject.addComponent<engine::Rigidbody>();
  extra.setUseGravity(false);
  // The object's own body is not in this list and is still expected to turn. The empty entry
  // checks that gaps in the list are skipped.
  p.RigidbodiesToPortal = {extra, nullptr};
  body->setVelocity({-3, 1, 0.5f});
  body->setAngularVelocity({0, 2, 0});
  extra.setVelocity({-1, 0, 0});
  const Vector3 extraAt = extraObject.transform().position();
  ASSERT_TRUE(p.PortalFrom(a.portal, false));
  // A's front is +x, B's is +z: −x (into A) becomes +z (out of B).
  EXPECT_TRUE(near(body->velocity(), {0.5f, 1, 3}));
  // The pair turns headings about the vertical, so a spin about that same axis comes out
  // unchanged.
  EXPECT_TRUE(near(body->angularVelocity(), {0, 2, 0}));
  EXPECT_TRUE(near(extra.velocity(), {0, 0, 1}));
  EXPECT_TRUE(near(extraObject.transform().position(), extraAt));  // only its velocity moves
}

TEST_F(Portalable, APartnerTwiceAsLargeDoublesTheScaleAndKeepsTheSpeed) {
  // The fixture's portals are equal in size, so this test builds its own unequal pair in a second
  // world.
  QuietWorld w;
  TransportPortal small = makeTransportPortal(w, "Small", {{0, 0, 0}, kFaceWest});
  TransportPortal large =
      makeTransportPortal(w, "Large", {{10, 0, 0}, kFaceEast, Vector3::one() * 2});
  pair(small, large);
  PortalableObject& p = makePortalable(w, "Ball", {-0.1f, 0, 0}, true);
  auto* body = p.sceneObject().getComponent<engine::Rigidbody>();
  body->setVelocity({-2, 0, 0});
  ASSERT_TRUE(p.PortalFrom(small.portal, false));
  EXPECT_TRUE(near(p.transform().localScale(), Vector3::one() * 2));
  EXPECT_NEAR(body->velocity().magnitude(), 2, 1e-5f);
  // 0.1 behind the small surface is 0.2 in front of the large one (0.1 in its own units).
  EXPECT_NEAR(large.surface->transform().inverseTransformPoint(p.transform().position()).z, -0.1f,
              1e-5f);
  EXPECT_TRUE(near(p.transform().position(), {9.8f, 0, 0}));

  // The large surface faces -x, so x = 10.2 is 0.2 behind it. The ratio is now 1/2 and takes the
  // scale from 2 back to 1, so a round trip leaves the size as it was. The speed stays 2 both
  // ways, since velocities are rotated and not scaled.
  p.transform().setPosition({10.2f, 0, 0});  // back through the large one
  ASSERT_TRUE(p.PortalFrom(large.portal, false));
  EXPECT_TRUE(near(p.transform().localScale(), Vector3::one()));
  EXPECT_NEAR(body->velocity().magnitude(), 2, 1e-5f);
}

TEST_F(Portalable, ARefusedMoveChangesNothingAndRaisesNothing) {
  struct Case {
    const char* what;
    bool enabled, follower, nested;
  };
  // Each case sets one reason to refuse and leaves the others off. The ball stands 0.1 behind A's
  // surface in all three, so its place is never the reason it stays.
  for (const Case c : {Case{"transport off", false, false, false},
                       Case{"follower", true, true, false}, Case{"nested", true, false, true}}) {
    SceneObject* parent = nullptr;
    if (c.nested) parent = &makePortalable(world, "Carrier", {-0.1f, 0, 0}).sceneObject();
    PortalableObject& p = makePortalable(world, "Ball", {-0.1f, 0, 0}, false,
                                         parent ? &parent->transform() : nullptr);
    p.PortallingEnabled = c.enabled;
    p.PortalAlongWithMasterPortalable = c.follower;
    // One frame runs with the flags set before the listeners are added, so the count covers the
    // refused call alone.
    world.step(kFrame);
    int events = 0;
    p.OnPrePortalEvent.addListener([&](PortalableObject*, Portal*) { ++events; });
    p.OnPostPortalEvent.addListener([&](PortalableObject*, Portal*) { ++events; });
    EXPECT_EQ(p.childOfAnotherPortalable, c.nested) << c.what;
    EXPECT_FALSE(p.CanPortal()) << c.what;
    EXPECT_FALSE(p.PortalFrom(a.portal, false)) << c.what;
    EXPECT_TRUE(near(p.transform().position(), {-0.1f, 0, 0})) << c.what;
    EXPECT_EQ(events, 0) << c.what;
  }
}

TEST_F(Portalable, WithoutAPartnerOrASurfaceThereIsNoMove) {
  PortalableObject& p = makePortalable(world, "Ball", {-0.1f, 0, 0});
  // The partner is still linked here but has no surface to map onto; further down the link itself
  // is removed. The first call passes true and the partner's list must still end up empty, so a
  // refused move may not list the object there.
  b.portal->PortalSurface = nullptr;
  EXPECT_FALSE(p.PortalFrom(a.portal, true));
  a.portal->OtherPortal = nullptr;
  EXPECT_FALSE(p.PortalFrom(a.portal, false));
  EXPECT_TRUE(near(p.transform().position(), {-0.1f, 0, 0}));
  EXPECT_TRUE(b.transporter->portalableObjects.empty());
}

TEST_F(Portalable, TheWarpedMessageCarriesTheOwnObjectsRotation) {
  struct Listener : engine::Component {
    Quaternion got;
    int calls = 0;
    // The handler is registered on the head's own object, so the message has to be sent there and
    // not to the rig that is moved.
    void awake() override { onMessage("OnWarped", &Listener::warped); }
    void warped(Quaternion q) {
      got = q;
      ++calls;
    }
  };
  SceneObject* rigObject = nullptr;
  PortalableObject* headPart = nullptr;
  {
    // The scope holds back the start of the components until it closes, which lets the target be
    // assigned before the head looks at it.
    World::BuildScope scope(world);
    rigObject = &world.createObject("Rig");
    headPart = &makePortalable(world, "Head", {-0.1f, 1.7f, 0}, false, &rigObject->transform());
    // This turn keeps the head's rotation 30° apart from the rig's. Without it the two would be
    // equal and the last two checks could not tell which one was sent.
    headPart->transform().setLocalRotation(Quaternion::euler(0, 30, 0));
    headPart->TransformToPortal =
        rigObject->transform();  // before creation: its marker is the rig's
  }
  SceneObject& rig = *rigObject;
  PortalableObject& head = *headPart;
  auto& listener = head.sceneObject().addComponent<Listener>();
  world.step(kFrame);
  ASSERT_TRUE(head.PortalFrom(a.portal, false));
  EXPECT_EQ(listener.calls, 1);
  EXPECT_TRUE(sameRotation(listener.got, head.transform().rotation()));
  EXPECT_FALSE(sameRotation(listener.got, rig.transform().rotation()));
}

TEST_F(Portalable, EnteringAPortalLeavesItsPartnerAndPassesItsWall) {
  SceneObject& wallA = world.createObject("WallA");
  auto& wallColliderA = wallA.addComponent<engine::BoxCollider>();
  SceneObject& wallB = world.createObject("WallB");
  auto& wallColliderB = wallB.addComponent<engine::BoxCollider>();
  // The walls are ordinary colliders, and passing one means that physics ignores the pair made of
  // this wall and the ball's sphere. The test calls the methods directly and steps no frame, so
  // the event order below comes from those calls alone.
  a.portal->wallCollider = wallColliderA;
  b.portal->wallCollider = wallColliderB;
  PortalableObject& p = makePortalable(world, "Ball", {0.5f, 0, 0});
  auto* collider = p.sceneObject().getComponent<engine::SphereCollider>();
  auto& physics = world.service<engine::Physics>();
  std::vector<std::string> seen;
  p.OnEnterPortalCollider.addListener(
      [&](Portal* q) { seen.push_back("enter " + q->sceneObject().name()); });
  p.OnExitPortalCollider.addListener(
      [&](PortalableObject*, Portal* q) { seen.push_back("exit " + q->sceneObject().name()); });

  p.SetIsInPortal(a.portal);
  // Entering A first leaves B, although the ball was never in B. Listeners therefore have to
  // accept an exit without an earlier enter.
  EXPECT_EQ(seen, (std::vector<std::string>{"exit B", "enter A"}));
  EXPECT_EQ(p._inPortal.get(), a.portal);
  EXPECT_TRUE(physics.getIgnoreCollision(*collider, wallColliderA));

  // Moving makes it pass the partner's wall too; leaving a portal gives each wall back.
  ASSERT_TRUE(p.PortalFrom(a.portal, false));
  EXPECT_TRUE(physics.getIgnoreCollision(*collider, wallColliderB));
  EXPECT_EQ(p._inPortal.get(), a.portal);  // a move alone does not change it
  // Leaving A gives back A's wall alone. B's wall, opened by the move, is closed by the separate
  // exit from B further down.
  p.ExitPortal(a.portal);
  EXPECT_FALSE(p._inPortal);
  EXPECT_FALSE(physics.getIgnoreCollision(*collider, wallColliderA));
  // Leaving a portal it is not in still raises the event and gives the wall back.
  seen.clear();
  p.ExitPortal(b.portal);
  EXPECT_EQ(seen, (std::vector<std::string>{"exit B"}));
  EXPECT_FALSE(physics.getIgnoreCollision(*collider, wallColliderB));
}

TEST_F(Portalable, WithTransportOffTheWallStillStops) {
  SceneObject& wall = world.createObject("Wall");
  auto& wallCollider = wall.addComponent<engine::BoxCollider>();
  a.portal->wallCollider = wallCollider;
  PortalableObject& p = makePortalable(world, "Ball", {0.5f, 0, 0});
  p.PortallingEnabled = false;
  // The ball is put in the portal, yet its wall must keep colliding. An object that cannot be
  // transported would otherwise pass through the wall and come out behind it.
  p.SetIsInPortal(a.portal);
  EXPECT_FALSE(world.service<engine::Physics>().getIgnoreCollision(
      *p.sceneObject().getComponent<engine::SphereCollider>(), wallCollider));
}

class Master : public Portalable {
 protected:
  PortalableObject& makeMaster(const std::string& name, const Vector3& at) {
    // This scope encloses the one inside makePortalable, so the flag is set before the component
    // is enabled, which is when it claims the master's place.
    World::BuildScope scope(world);
    PortalableObject& m = makePortalable(world, name, at);
    m.IsMasterPortalableObject = true;
    return m;
  }
};

TEST_F(Master, FollowersGoWhereTheMasterGoesKeepingTheirOffset) {
  PortalableObject& master = makeMaster("Rig", {-0.1f, 1, 0});
  PortalableObject& follower = makePortalable(world, "Pet", {3, 0.5f, 2});
  // The flag is set after the follower was built and enabled, so it takes the step below for the
  // follower to subscribe to the master.
  follower.PortalAlongWithMasterPortalable = true;
  PortalableObject& bystander = makePortalable(world, "Bystander", {4, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(PortalableObject::statics(world).MasterPortalable.get(), &master);
  int followerEnters = 0;
  b.transporter->OnObjectEnteredPortal.addListener([&](PortalableObject*) { ++followerEnters; });

  // Taken before the move: (3, 0.5, 2) maps to (12, 0.5, 2). The offset from the master turns with
  // the pair, from (3.1, -0.5, 2) to (2, -0.5, -3.1).
  const Vector3 followerTo = mappedPoint(follower.transform().position());
  ASSERT_TRUE(master.PortalFrom(a.portal, false));
  EXPECT_TRUE(near(follower.transform().position(), followerTo));
  EXPECT_TRUE(near(bystander.transform().position(), {4, 0, 0}));
  // Listed at the partner without an enter event, even far from any portal.
  const auto& listed = b.transporter->portalableObjects;
  // The master was moved with false and is not listed, so the single entry has to be the follower.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].get(), &follower);
  EXPECT_EQ(followerEnters, 0);
  // The master's enter event registers the follower in the same portal.
  master.SetIsInPortal(b.portal);
  EXPECT_EQ(follower._inPortal.get(), b.portal);
  EXPECT_FALSE(bystander._inPortal);
}

TEST_F(Master, AFollowerBehindASurfaceIsNotMovedByTheTransporter) {
  makeMaster("Rig", {5, 1, 0});
  PortalableObject& follower = makePortalable(world, "Pet", {0.3f, 0, 0});
  follower.PortalAlongWithMasterPortalable = true;
  // The follower is registered in front of A and then placed 0.1 behind it, which would send an
  // ordinary object through. The master stands still, so nothing else may move the follower
  // either.
  a.transporter->ExternalTriggerEnter(follower.sceneObject(), true);
  follower.transform().setPosition({-0.1f, 0, 0});
  test_support::stepFrames(world, 2);
  EXPECT_TRUE(near(follower.transform().position(), {-0.1f, 0, 0}));
}

TEST_F(Master, FollowersEnabledBeforeTheMasterSubscribeOnTheirFirstFrame) {
  PortalableObject& follower = makePortalable(world, "Pet", {3, 0, 0});
  follower.PortalAlongWithMasterPortalable = true;
  PortalableObject& master = makeMaster("Rig", {-0.1f, 1, 0});
  world.step(kFrame);
  // Enabled twice (its enable and its first frame) but subscribed once: moved once per move.
  const Vector3 to = mappedPoint({3, 0, 0});
  ASSERT_TRUE(master.PortalFrom(a.portal, false));
  // (3, 0, 0) lands at (10, 0, 2). With a second subscription the follower would be mapped again
  // from there and end somewhere else.
  EXPECT_TRUE(near(follower.transform().position(), to));
  EXPECT_EQ(master.OnPostPortalEvent.listenerCount(), 1);
}

TEST_F(Master, ASecondMasterIsReportedAndDisablingEitherLeavesNone) {
  PortalableObject& first = makeMaster("First", {1, 0, 0});
  PortalableObject& second = makeMaster("Second", {2, 0, 0});
  EXPECT_TRUE(log.contains(
      "There appears to be a second MasterPortalableObject in the scene, there should be only one! "
      "(Second)"));
  EXPECT_EQ(PortalableObject::statics(world).MasterPortalable.get(), &second);
  // The first object is no longer the registered master, yet disabling it still empties the shared
  // slot. The second stays enabled without being master until it is disabled and enabled again,
  // because the claim is made on enabling.
  first.setEnabled(false);
  EXPECT_FALSE(PortalableObject::statics(world).MasterPortalable);
  second.setEnabled(false);
  second.setEnabled(true);
  EXPECT_EQ(PortalableObject::statics(world).MasterPortalable.get(), &second);
}

TEST_F(Portalable, BackPointersMarkWhatIsMovedAndNestingIsSeenWhenReparented) {
  PortalableObject& carrier = makePortalable(world, "Carrier", {1, 0, 0});
  PortalableObject& ball = makePortalable(world, "Ball", {2, 0, 0});
  auto* marker = carrier.sceneObject().getComponent<TransformTargetOfPortalableObject>();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->PortalableObject.get(), &carrier);
  EXPECT_FALSE(ball.childOfAnotherPortalable);
  // No frame is stepped between the calls, so the nesting flag has to follow the change of parent
  // at once, in both directions.
  ball.transform().setParent(&carrier.transform());
  EXPECT_TRUE(ball.childOfAnotherPortalable);
  ball.transform().setParent(nullptr);
  EXPECT_FALSE(ball.childOfAnotherPortalable);
}

TEST_F(Portalable, AfterAMoveItsClonesAreHandedToThePartnerTheyOverlap) {
  PortalableObject& p = makePortalable(world, "Ball", {0.3f, 0, 0});
  auto& clone = p.sceneObject().addComponent<CloneRenderer>();
  // This registers the ball at A and ties its clone to A, which is the state the move has to undo.
  a.transporter->ExternalTriggerEnter(p.sceneObject(), true);
  ASSERT_EQ(clone.inPortal(), a.portal);
  p.transform().setPosition({-0.1f, 0, 0});
  // The ball arrives at (10, 0, 5.1), 0.1 in front of B, whose trigger reaches 1 in front of the
  // surface. No frame follows, so the clone changes hands within this call and does not wait for a
  // trigger event.
  ASSERT_TRUE(p.PortalFrom(a.portal, false));
  // In front of B and inside its volume: the clone now shows at A, from B.
  EXPECT_EQ(clone.inPortal(), b.portal);
  EXPECT_TRUE(a.transporter->cloneObjects.empty());
  EXPECT_EQ(b.transporter->cloneObjects.count(engine::Ref<CloneRenderer>(clone)), 1u);
  ASSERT_EQ(p.childCloneRenderers.size(), 1u);
  EXPECT_EQ(p.childCloneRenderers[0].get(), &clone);
}

TEST(PortalableProxy, AProxyStandsMirroredBehindTheNearestPortal) {
  QuietWorld world;
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 0}, kFaceEast, Vector3::one() * 2});
  pair(a, b);
  PortalableObject& p = makePortalable(world, "Ball", {1, 0.2f, 0});
  SceneObject& proxy = world.createObject("Proxy");
  // The proxy is a separate object that is only placed; the ball's own transform is read and left
  // alone.
  p.ClonePositionToClosestPortal = proxy.transform();
  // No renderer lists a portal yet: the proxy stays where it is.
  world.step(kFrame);
  EXPECT_TRUE(near(proxy.transform().position(), Vector3::zero()));

  auto& renderer = world.createObject("Renderer").addComponent<PortalRenderer>();
  // The listed portals are the candidates for the nearest one. The ball at x = 1 is about 1 from A
  // and 9 from B, so A is chosen. (1, 0.2, 0) is (0, 0.2, -1) in A's space and (0, 0.2, 1) in B's,
  // which at twice the size is (12, 0.4, 0), behind B.
  renderer.Portals = {engine::Ref<Portal>(*a.portal), engine::Ref<Portal>(*b.portal)};
  world.step(kFrame);
  EXPECT_TRUE(near(
      proxy.transform().position(),
      TransformThroughPortal::point(a.surface->transform(), b.surface->transform(), {1, 0.2f, 0})));
  // The proxy takes on the size ratio of the pair, 2, just as an object that went through would.
  EXPECT_TRUE(near(proxy.transform().localScale(), Vector3::one() * 2));
  // The object itself is not registered anywhere and does not move.
  EXPECT_TRUE(near(p.transform().position(), {1, 0.2f, 0}));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
