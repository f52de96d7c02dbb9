#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::test {
namespace {

TEST(Event, ListenersAddedOrRemovedWhileRaisedWaitForTheNextRaise) {
  Event<int> e;
  std::vector<int> calls;
  int second = 0;
  int first = e.addListener([&](int v) {
    calls.push_back(v);
    if (second == 0) second = e.addListener([&](int w) { calls.push_back(100 + w); });
  });
  e.invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  e.invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102}));
  e.removeListener(first);
  e.invoke(3);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102, 103}));
  EXPECT_EQ(e.listenerCount(), 1);
}

}  // namespace
}  // namespace engine::test
