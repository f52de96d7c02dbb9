// Multicast events with zero or more arguments: scene builders bind listeners, code may add and
// remove them. Listeners added or removed while the event is raised take effect afterwards.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int addListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
  }
  void removeListener(int id) {
    for (auto& entry : listeners_) {
      if (entry.id == id) entry.fn = nullptr;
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
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i) {
      if (listeners_[i].fn) listeners_[i].fn(args...);
    }
    --depth_;
    compact();
  }
  void operator()(Args... args) { invoke(std::forward<Args>(args)...); }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  void compact() {
    if (depth_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
  }

  std::vector<Entry> listeners_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
