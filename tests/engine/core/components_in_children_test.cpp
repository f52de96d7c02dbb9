/*
 * Checks that a cached lookup of components below an object never goes stale. Each case builds the
 * same small tree, asks the caches once so that they hold an answer, applies one change, steps the
 * world and compares the caches with an uncached lookup. A separate test moves a single cache from
 * one root to another.
 */
#include "engine/core/components_in_children.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine::test {
namespace {

struct Marker : Component {};
// Lets a case add a component that a lookup for Marker has to find through its base class.
struct DerivedMarker : Marker {};

// root
//  ├ a (Marker)
//  │  └ a1 (Marker)
//  └ b (inactive, Marker)
struct Tree {
  // The references below are initialized in order from this world and from each other, so parents
  // must stay declared before their children.
  World world;
  SceneObject& root = world.createObject("root");
  SceneObject& a = world.createObject("a", &root.transform());
  SceneObject& a1 = world.createObject("a1", &a.transform());
  SceneObject& b = world.createObject("b", &root.transform());
  SceneObject& elsewhere = world.createObject("elsewhere");
  SceneObject& prefab = world.createTemplate("prefab");

  Tree() {
    a.addComponent<Marker>();
    a1.addComponent<Marker>();
    b.addComponent<Marker>();
    // From here a lookup from root finds two markers, those of a and a1, or three with inactive
    // objects included.
    b.setActive(false);
    prefab.addComponent<Marker>();
    world.step(0.02f);
  }
};

struct Change {
  const char* name;
  std::function<void(Tree&)> apply;
};

// Every change that alters what a fresh lookup finds, made after the cache has answered once:
// the cache must answer as the fresh lookup does, in the same order, with and without inactive.
class ComponentsInChildrenAfter : public ::testing::TestWithParam<Change> {};

TEST_P(ComponentsInChildrenAfter, AnswersAsAFreshLookup) {
  Tree t;
  // One cache per setting, so each is asked again with the flag it was filled with. A shared one
  // could refill merely because the flag changed and hide a missed update.
  ComponentsInChildren<Marker> active, all;
  active.of(t.root);
  all.of(t.root, true);
  GetParam().apply(t);
  // Both lookups come after this step, so whatever the frame itself completes is in both answers.
  t.world.step(0.02f);
  for (bool includeInactive : {false, true}) {
    std::vector<Marker*> fresh;
    t.root.getComponentsInChildren(fresh, includeInactive);
    auto& cache = includeInactive ? all : active;
    EXPECT_EQ(cache.of(t.root, includeInactive), fresh) << "include inactive " << includeInactive;
    EXPECT_EQ(cache.firstOf(t.root, includeInactive),
              t.root.getComponentInChildren<Marker>(includeInactive));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ComponentsInChildrenAfter,
    ::testing::Values(
        Change{"ComponentAdded", [](Tree& tree) { tree.root.addComponent<DerivedMarker>(); }},
        Change{"ComponentDestroyed",
               [](Tree& tree) { tree.world.destroy(*tree.a.getComponent<Marker>()); }},
        Change{"ComponentDestroyedAtOnce",
               [](Tree& tree) { tree.world.destroyImmediate(*tree.a1.getComponent<Marker>()); }},
        Change{"ChildDestroyed", [](Tree& tree) { tree.world.destroy(tree.a); }},
        Change{"ChildDeactivated", [](Tree& tree) { tree.a.setActive(false); }},
        Change{"ChildActivated", [](Tree& tree) { tree.b.setActive(true); }},
        Change{"RootDeactivated", [](Tree& tree) { tree.root.setActive(false); }},
        Change{"ChildMovedOut",
               [](Tree& tree) { tree.a.transform().setParent(&tree.elsewhere.transform()); }},
        Change{"ObjectMovedIn",
               [](Tree& tree) {
                 // Added while the object is still outside the tree, so it is the move that brings
                 // this marker under root.
                 tree.elsewhere.addComponent<Marker>();
                 tree.elsewhere.transform().setParent(&tree.a1.transform());
               }},
        Change{"SiblingsReordered",
               [](Tree& tree) {
                 // Root ends up with the same three markers below it, so a cache that only
                 // compared their number would miss a new order.
                 tree.a.transform().setParent(nullptr);
                 tree.a.transform().setParent(&tree.root.transform());
               }},
        Change{"CopyInstantiatedUnder",
               [](Tree& tree) { tree.world.instantiate(tree.prefab, &tree.root.transform()); }},
        Change{"ObjectCreatedUnder",
               [](Tree& tree) {
                 // Its parent b is inactive, so the marker counts only when inactive objects are
                 // included: three become four, while the active answer stays at two.
                 tree.world.createObject("new", &tree.b.transform()).addComponent<Marker>();
               }}),
    [](const ::testing::TestParamInfo<Change>& paramInfo) {
      return std::string(paramInfo.param.name);
    });

TEST(ComponentsInChildren, FollowsTheRootItIsAskedAbout) {
  Tree t;
  ComponentsInChildren<Marker> cache;
  EXPECT_EQ(cache.of(t.root).size(), 2u);
  // Nothing in the world changed since the last call, so only the different root can make the
  // cache look again.
  EXPECT_EQ(cache.of(t.a1), std::vector<Marker*>{t.a1.getComponent<Marker>()});
  EXPECT_EQ(cache.firstOf(t.elsewhere), nullptr);
}

}  // namespace
}  // namespace engine::test
