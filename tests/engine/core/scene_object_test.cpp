/*
 * Covers two ways of reaching components through a scene object: messages sent by name and lookups
 * by type. For messages, components register handlers in their constructors, and sendMessage
 * converts the argument to what each handler takes or logs a warning instead of calling it. For
 * lookups, the tests build small trees and class hierarchies, then check which component is found
 * and in what order. Inactive, disabled, destroyed and template objects are included because each
 * is treated differently.
 */
#include "engine/core/scene_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/log_capture.h"

namespace engine::test {
namespace {

TEST(Messages, ReachEveryComponentThatRegisteredTheName) {
  struct Receiver : Component {
    std::vector<std::string> got;
    // Registering in the constructor ties the handler to the instance, so the two receivers added
    // below each get their own call.
    Receiver() { onMessage("onResult", &Receiver::onResult); }
    void onResult(const std::string& s) { got.push_back(s); }
  };
  World world;
  SceneObject& o = world.createObject("o");
  auto& a = o.addComponent<Receiver>();
  auto& b = o.addComponent<Receiver>();
  o.sendMessage("onResult", std::string("hello"));
  o.sendMessage("nobodyListens", std::string("x"));  // no receiver: no error
  EXPECT_EQ(a.got, std::vector<std::string>{"hello"});
  EXPECT_EQ(b.got, std::vector<std::string>{"hello"});
}

// A handler of every kind a message can carry, each writing what it got as text.
struct AllKinds : Component {
  std::vector<std::string> got;
  AllKinds() {
    onMessage("Ping", &AllKinds::ping);
    onMessage("Flag", &AllKinds::flag);
    onMessage("Count", &AllKinds::count);
    onMessage("Amount", &AllKinds::amount);
    onMessage("Text", &AllKinds::text);
    onMessage("Point", &AllKinds::point);
    onMessage("Place", &AllKinds::place);
    onMessage("Plane", &AllKinds::plane);
    // Messages match the registered string, not the method's name: "OnWarped" reaches warped().
    onMessage("OnWarped", &AllKinds::warped);
    onMessage("Tint", &AllKinds::tint);
    onMessage("Target", &AllKinds::target);
    onMessage("Holder", &AllKinds::holder);
    onMessage("Raw", &AllKinds::raw);
  }
  void ping() { got.push_back("ping"); }
  void flag(bool b) { got.push_back(b ? "true" : "false"); }
  void count(int i) { got.push_back(std::to_string(i)); }
  void amount(float f) { got.push_back(std::to_string(f)); }
  void text(const std::string& s) { got.push_back(s); }
  void point(Vector2 v) { got.push_back(std::to_string(v.x) + "," + std::to_string(v.y)); }
  void place(const Vector3& v) { got.push_back(v.toString()); }
  void plane(const Vector4& v) { got.push_back(std::to_string(v.w)); }
  // Compares the angle between the rotations against a small tolerance, which avoids depending on
  // exact component values.
  void warped(const Quaternion& q) {
    got.push_back(Quaternion::angle(q, Quaternion::euler(0, 90, 0)) < 0.01f ? "turned" : "other");
  }
  void tint(Color c) { got.push_back(std::to_string(c.g)); }
  // A destroyed object and one of another type both arrive here as an absent reference, so the
  // handler still runs and has to check before using it.
  void target(Ref<SceneObject> o) { got.push_back(o ? o->name() : "absent"); }
  // The pointer form of the same rule: a reference to something that is not a Transform arrives as
  // null.
  void holder(Transform* t) { got.push_back(t ? t->sceneObject().name() : "none"); }
  // Takes the argument unconverted and records the index of the kind it holds, so the "9" expected
  // for a quaternion depends on the order of kinds in MessageArg.
  void raw(const MessageArg& a) { got.push_back(std::to_string(a.index())); }
};

TEST(Messages, CarryNumbersTextVectorsQuaternionsColoursAndObjectReferences) {
  World world;
  SceneObject& o = world.createObject("o");
  auto& r = o.addComponent<AllKinds>();
  SceneObject& other = world.createObject("other");
  SceneObject& gone = world.createObject("gone");
  // Taken while the object is alive and sent after it is destroyed, so the handler has to see it
  // as absent.
  const Ref<SceneObject> goneRef(gone);
  world.destroyImmediate(gone);
  struct Case {
    const char* name;
    MessageArg arg;
    std::string expected;
  };
  const Case cases[] = {
      {"Ping", {}, "ping"},
      {"Flag", true, "true"},
      {"Count", 7, "7"},
      {"Count", 2.75f, "2"},  // numbers convert into one another
      {"Amount", 3, std::to_string(3.0f)},
      {"Amount", 0.5, std::to_string(0.5f)},
      {"Amount", {}, std::to_string(0.0f)},  // no argument: the default
      {"Text", std::string("hello"), "hello"},
      {"Point", Vector2{1, 2}, std::to_string(1.0f) + "," + std::to_string(2.0f)},
      {"Place", Vector3{1, -2.5f, 0}, "(1.00, -2.50, 0.00)"},
      {"Plane", Vector4{0, 0, 0, 4}, std::to_string(4.0f)},
      {"OnWarped", Quaternion::euler(0, 90, 0), "turned"},
      {"Tint", Color::green(), std::to_string(1.0f)},
      {"Target", Ref<Object>(other), "other"},
      {"Target", Ref<Object>(goneRef), "absent"},           // destroyed: absent
      {"Target", Ref<Object>(r), "absent"},                 // not a scene object
      {"Holder", Ref<Object>(other.transform()), "other"},  // a pointer of the object's type
      {"Holder", Ref<Object>(r), "none"},
      {"Raw", Quaternion::identity(), "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One receiver serves all the cases, so it is emptied before each. Comparing the whole vector
    // then also catches a second call or a call to the wrong handler.
    r.got.clear();
    o.sendMessage(c.name, c.arg);
    EXPECT_EQ(r.got, std::vector<std::string>{c.expected});
  }
}

// Numbers convert into one another, but a vector does not become a quaternion, a number does not
// become text, and the text "5" is not parsed as a number. Each mismatch costs one warning, and
// the handler is not run with a default value.
TEST(Messages, AnArgumentTheHandlerCannotTakeIsAWarningNotACall) {
  World world;
  test_support::QuietLog capture(world.logger());
  SceneObject& o = world.createObject("o");
  auto& r = o.addComponent<AllKinds>();
  o.sendMessage("OnWarped", Vector3{1, 2, 3});
  o.sendMessage("Text", 5);
  o.sendMessage("Count", std::string("5"));
  EXPECT_TRUE(r.got.empty());
  EXPECT_EQ(capture.lines().size(), 3u);
  for (const auto& line : capture.lines()) EXPECT_EQ(line.level, LogLevel::Warning);
  // The warning names both the message and the receiving object, which is what makes a mismatch
  // traceable.
  EXPECT_TRUE(capture.containsSubstring("\"OnWarped\" to o"));
}

struct Marker : Component {
  int id = 0;
};

// The tree is root with children a and b, and hidden below a. Root has no Marker; a, hidden and b
// carry ids 1, 2 and 3.
TEST(Lookup, SelfChildrenWithAndWithoutInactiveAndParents) {
  World world;
  SceneObject& root = world.createObject("root");
  SceneObject& a = world.createObject("a", &root.transform());
  SceneObject& hidden = world.createObject("hidden", &a.transform());
  SceneObject& b = world.createObject("b", &root.transform());
  a.addComponent<Marker>().id = 1;
  hidden.addComponent<Marker>().id = 2;
  b.addComponent<Marker>().id = 3;
  hidden.setActive(false);

  // A plain lookup stays on the object itself and does not descend to the markers below.
  EXPECT_EQ(root.getComponent<Marker>(), nullptr);
  EXPECT_EQ(root.getComponentInChildren<Marker>()->id, 1);  // depth first: a before b
  std::vector<Marker*> active, all;
  root.getComponentsInChildren<Marker>(active);
  root.getComponentsInChildren<Marker>(all, true);
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[1]->id, 3);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1]->id, 2);  // a, then its child, then b
  // The search upwards starts at the object itself and accepts it though it is inactive, so the
  // answer is 2 and not a's 1.
  EXPECT_EQ(hidden.getComponentInParent<Marker>()->id, 2);
  // The new object has no Marker, so the search climbs one level and stops at hidden, the nearest
  // match.
  EXPECT_EQ(world.createObject("c", &hidden.transform()).getComponentInParent<Marker>()->id, 2);
  EXPECT_EQ(root.getComponentInParent<Marker>(), nullptr);
}

// Lookups by type remember, per world, which classes are which: the answers must be those of a
// plain cast however often and in whatever order they are asked.
struct Shape : Component {};
struct Round : Shape {};
struct Ball final : Round {};
// Not a Component, so a lookup by this type has to cross from the component side of an object to
// an unrelated base class.
struct Listener {
  virtual ~Listener() = default;
  virtual int heard() const = 0;
};
// With two polymorphic bases, the Listener part usually sits at another address than the Component
// part. The lookup has to return the adjusted pointer, which the test compares with a static_cast.
struct Ear : Component, Listener {
  int heard() const override { return 7; }
};
// A Shape but not a Round: added first below, it must win the Shape lookup and be passed over in
// the Round lookup.
struct Box : Shape {};

TEST(Lookup, ByTypeMatchesDerivedClassesAndSideInterfacesInOrder) {
  World world;
  SceneObject& o = world.createObject("o");
  auto& box = o.addComponent<Box>();
  auto& ball = o.addComponent<Ball>();
  auto& round = o.addComponent<Round>();
  auto& ear = o.addComponent<Ear>();
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learnt
    SCOPED_TRACE(pass);
    EXPECT_EQ(o.getComponent<Shape>(), &box);
    EXPECT_EQ(o.getComponent<Round>(), &ball);
    EXPECT_EQ(o.getComponent<Ball>(), &ball);
    // The transform is itself a component and comes before the added ones, so it is the first
    // match for the base type.
    EXPECT_EQ(o.getComponent<Component>(), &o.transform());
    // A miss is asked for in both passes too, so a remembered "no" is checked as well as a
    // remembered "yes".
    EXPECT_EQ(o.getComponent<Marker>(), nullptr);
    ASSERT_NE(o.getComponent<Listener>(), nullptr);
    EXPECT_EQ(o.getComponent<Listener>()->heard(), 7);
    EXPECT_EQ(o.getComponent<Listener>(), static_cast<Listener*>(&ear));
    std::vector<Shape*> shapes;
    o.getComponents(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{&box, &ball, &round}));
    std::vector<Round*> rounds;
    o.getComponents(rounds);
    EXPECT_EQ(rounds, (std::vector<Round*>{&ball, &round}));
  }
  // Disabled still counts; destroyed does not.
  ball.setEnabled(false);
  EXPECT_EQ(o.getComponent<Round>(), &ball);
  world.destroyImmediate(ball);
  // What is remembered concerns classes, not instances: with ball gone, the same question has to
  // move on to the next match.
  EXPECT_EQ(o.getComponent<Round>(), &round);
  EXPECT_EQ(o.getComponent<Ball>(), nullptr);

  // Copies are of their original's class, and a template answers as a live object does.
  SceneObject& templ = world.createTemplate("t");
  templ.addComponent<Ball>();
  SceneObject& copy = world.instantiate(templ);
  EXPECT_NE(templ.getComponent<Shape>(), nullptr);
  ASSERT_NE(copy.getComponent<Shape>(), nullptr);
  EXPECT_EQ(copy.getComponent<Shape>(), copy.getComponent<Ball>());
  std::vector<Round*> found;
  world.findObjectsOfType(found);
  // The template's own Ball is left out of the world-wide search; only live objects count, here
  // round and the copy's Ball.
  EXPECT_EQ(found, (std::vector<Round*>{&round, copy.getComponent<Round>()}));
}

// An object built without a world has no per-world memory of classes to draw on, so lookups by
// type have to work without it.
TEST(Lookup, ByTypeOnAnObjectOutsideAWorld) {
  SceneObject loose;
  auto& ball = loose.addComponent<Ball>();
  EXPECT_EQ(loose.getComponent<Shape>(), &ball);
  EXPECT_EQ(loose.getComponent<Box>(), nullptr);
  EXPECT_EQ(loose.getComponent<Transform>(), &loose.transform());
}

}  // namespace
}  // namespace engine::test
