#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

TEST(Event, ListenersAddedOrRemovedWhileRaisedWaitForTheNextRaise) {
  Event<int> e;
  std::vector<int> calls;
  ListenerToken second;
  ListenerToken first = e.addListener([&](int v) {
    calls.push_back(v);
    if (!second) second = e.addListener([&](int w) { calls.push_back(100 + w); });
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

TEST(Event, ATokenRemovesOnlyItsOwnListenerWhateverEventItIsHandedTo) {
  Event<> a;
  Event<int> b;
  std::vector<std::string> calls;
  const ListenerToken fromA = a.addListener([&] { calls.push_back("a"); });
  const ListenerToken fromB = b.addListener([&](int) { calls.push_back("b"); });
  EXPECT_NE(fromA, fromB);
  EXPECT_TRUE(fromA);
  EXPECT_FALSE(ListenerToken());

  // The wrong event's token, a default token and a spent one leave every listener in place.
  b.removeListener(fromA);
  a.removeListener(fromB);
  a.removeListener(ListenerToken());
  a.invoke();
  b.invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  a.removeListener(fromA);
  a.removeListener(fromA);
  EXPECT_EQ(a.listenerCount(), 0);
  EXPECT_EQ(b.listenerCount(), 1);

  // A copy is another event: the original's token does not reach the copy's listener.
  Event<int> copy = b;
  b.removeListener(fromB);
  copy.removeListener(fromB);
  EXPECT_EQ(b.listenerCount(), 0);
  EXPECT_EQ(copy.listenerCount(), 1);
  calls.clear();
  copy.invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace engine::test
