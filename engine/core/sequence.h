// Timed step sequences: coroutines that a component starts and that pause until the next frame,
// for a number of seconds of game time, or until a nested or another started sequence finishes.
// They resume in the frame's sequence step, always on the main thread.
//
//   Sequence Foo::blink() {
//     co_await waitSeconds(2);
//     co_await fadeOut(0.5f);  // nested: runs at once, resumes this one when it ends
//     co_await nextFrame();
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Time;
class SequenceScheduler;

struct NextFrame {};
struct WaitSeconds {
  float seconds;
};
inline NextFrame nextFrame() { return {}; }
inline WaitSeconds waitSeconds(float seconds) { return {seconds}; }

namespace detail {
struct SequenceState;
}

// A handle on a started sequence; awaiting it waits until that sequence has finished or stopped.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  SequenceHandle(const SequenceHandle& other);
  SequenceHandle& operator=(const SequenceHandle& other);
  SequenceHandle(SequenceHandle&&) noexcept = default;
  SequenceHandle& operator=(SequenceHandle&&) noexcept = default;

  bool running() const;
  explicit operator bool() const { return !state_.expired(); }

 private:
  friend class Component;
  friend class Sequence;
  friend class SequenceScheduler;
  explicit SequenceHandle(std::weak_ptr<detail::SequenceState> s) : state_(std::move(s)) {}
  std::weak_ptr<detail::SequenceState> state_;
};

class Sequence {
 public:
  struct promise_type {
    detail::SequenceState* state = nullptr;
    std::coroutine_handle<> continuation;  // the sequence that awaits this one, if nested

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct FrameAwaiter {
      bool await_ready() { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h);
      void await_resume() {}
    };
    struct SecondsAwaiter {
      float seconds;
      bool await_ready() { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h);
      void await_resume() {}
    };
    struct HandleAwaiter {
      std::shared_ptr<detail::SequenceState> target;
      bool await_ready();
      void await_suspend(std::coroutine_handle<promise_type> h);
      void await_resume() {}
    };
    struct NestedAwaiter;

    FrameAwaiter await_transform(NextFrame) { return {}; }
    SecondsAwaiter await_transform(WaitSeconds w) { return {w.seconds}; }
    HandleAwaiter await_transform(const SequenceHandle& h) { return {h.state_.lock()}; }
    NestedAwaiter await_transform(Sequence&& s);
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }

 private:
  friend class SequenceScheduler;
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

struct Sequence::promise_type::NestedAwaiter {
  Sequence child;
  bool await_ready() { return !child.handle_ || child.handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h);
  void await_resume() {}
};

inline Sequence::promise_type::NestedAwaiter Sequence::promise_type::await_transform(Sequence&& s) {
  return {std::move(s)};
}

namespace detail {

struct SequenceState : std::enable_shared_from_this<SequenceState> {
  enum class Wait { None, Frame, Seconds, Sequence };

  SequenceScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  Sequence root;
  std::coroutine_handle<> leaf;  // the innermost frame, resumed when the wait is over
  Wait wait = Wait::None;
  std::int64_t waitFrame = 0;  // frame in which the wait began
  double waitStart = 0;
  double waitSeconds = 0;
  std::vector<std::weak_ptr<SequenceState>> waiters;
  bool done = false;
  bool running = false;
  bool stopRequested = false;
};

}  // namespace detail

// Owns every running sequence of one world and resumes those whose wait is over.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(const Time& time) : time_(time) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  SequenceHandle start(Component& owner, Sequence sequence);
  void stop(const SequenceHandle& handle);
  void stopAll(const Component& owner);
  // The frame's sequence step.
  void resumeDue();
  void clear();
  std::size_t runningCount() const;

  // Called from the awaiters.
  void suspendForFrame(detail::SequenceState& s, std::coroutine_handle<> leaf);
  void suspendForSeconds(detail::SequenceState& s, std::coroutine_handle<> leaf, float seconds);
  void suspendForSequence(detail::SequenceState& s, std::coroutine_handle<> leaf,
                          const std::shared_ptr<detail::SequenceState>& target);
  void finished(detail::SequenceState& s);

 private:
  void run(detail::SequenceState& s);
  void stopState(detail::SequenceState& s);
  bool due(const detail::SequenceState& s) const;

  const Time& time_;
  std::vector<std::shared_ptr<detail::SequenceState>> states_;
  bool needsCompaction_ = false;
};

}  // namespace engine
