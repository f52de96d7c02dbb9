// Multicast events with zero or more arguments: scene builders bind listeners, code may add and
// remove them. Listeners added or removed while the event is raised take effect afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event;

// A subscription to an event. Tokens are unique across every event, so a token handed to another
// event's removeListener removes nothing there. A default token names no subscription.
class ListenerToken {
 public:
  constexpr ListenerToken() = default;
  explicit operator bool() const { return value_ != 0; }
  friend bool operator==(ListenerToken, ListenerToken) = default;

 private:
  template <class... Args>
  friend class Event;
  explicit ListenerToken(std::uint64_t value) : value_(value) {}
  // Only a count: it carries no state a world could share with another.
  static ListenerToken next() {
    static std::atomic<std::uint64_t> counter{0};
    return ListenerToken(counter.fetch_add(1, std::memory_order_relaxed) + 1);
  }

  std::uint64_t value_ = 0;
};

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  // A copy (an instantiated component's) is another event: its listeners get their own tokens.
  Event(const Event& other) { copyFrom(other); }
  Event& operator=(const Event& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;
  ~Event() = default;

  ListenerToken addListener(Listener listener) {
    const ListenerToken token = ListenerToken::next();
    listeners_.push_back({token, std::move(listener)});
    return token;
  }
  // A token of another event, or one already removed, changes nothing.
  void removeListener(ListenerToken token) {
    if (!token) return;
    for (auto& entry : listeners_) {
      if (entry.token == token) entry.fn = nullptr;
    }
    compact();
  }
  void removeAllListeners() {
    for (auto& entry : listeners_) entry.fn = nullptr;
    compact();
  }
  int listenerCount() const {
    int n = 0;
    for (const auto& entry : listeners_) n += entry.fn ? 1 : 0;
    return n;
  }

  void invoke(Args... args) {
    ++depth_;
    // Index loop: listeners may be appended during the call; those wait for the next raise.
    for (std::size_t i = 0, n = listeners_.size(); i < n && i < listeners_.size(); ++i) {
      if (listeners_[i].fn) listeners_[i].fn(args...);
    }
    --depth_;
    compact();
  }
  void operator()(Args... args) { invoke(std::forward<Args>(args)...); }

 private:
  struct Entry {
    ListenerToken token;
    Listener fn;
  };
  void copyFrom(const Event& other) {
    listeners_.clear();
    for (const auto& entry : other.listeners_) {
      if (entry.fn) listeners_.push_back({ListenerToken::next(), entry.fn});
    }
  }
  void compact() {
    if (depth_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
  }

  std::vector<Entry> listeners_;
  int depth_ = 0;
};

}  // namespace engine
