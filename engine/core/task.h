// Main-thread tasks: awaitable operations whose continuations run on the main thread in the
// frame's sequence step. A `Task<T>` coroutine starts at once and runs to its first await; a
// service completes a `TaskSource<T>` and the awaiting coroutine resumes in the next sequence
// step. Lambdas cannot be task coroutines (use member or free functions). A coroutine that is a
// component's member stops (its frame is freed) instead of resuming
// once that component has been destroyed.
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;

namespace detail {

struct TaskPromiseBase;

struct TaskStateBase {
  bool done = false;
  TaskPromiseBase* awaiter = nullptr;  // the coroutine that awaits this task, if any
};

// Frees a suspended coroutine and, through its promise, the coroutines that await it.
void destroyAwaiter(TaskStateBase& state);

struct TaskPromiseBase {
  std::coroutine_handle<> self;
  std::shared_ptr<Anchor> owner;         // set for coroutines that are members of a component
  std::shared_ptr<TaskStateBase> state;  // kept here so the destructor below can still see it
  bool ownerGone() const { return owner && owner->object == nullptr; }
  ~TaskPromiseBase() {
    // Destroyed before finishing: whoever awaits this can never resume.
    if (state && !state->done) destroyAwaiter(*state);
  }
};

template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

// Where a completed source hands its awaiting coroutine over to.
std::coroutine_handle<> continuationOf(TaskStateBase& state);

}  // namespace detail

// Continuations that run on the main thread in the frame's sequence step.
class MainThreadQueue {
 public:
  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  ~MainThreadQueue();

  void post(std::shared_ptr<detail::TaskStateBase> completed);
  void drain();
  std::size_t pending() const { return queue_.size(); }
  // Frees every coroutine still waiting to be resumed from here.
  void clear();

 private:
  std::vector<std::shared_ptr<detail::TaskStateBase>> queue_;
  std::vector<std::shared_ptr<detail::TaskStateBase>> draining_;
};

template <class T = void>
class Task {
 public:
  using State = detail::TaskState<T>;

  struct PromiseResult {
    std::shared_ptr<State> state;
  };

  template <class V>
  struct ValuePromise : detail::TaskPromiseBase {
    std::shared_ptr<State> sharedState = std::make_shared<State>();
    void return_value(V value) { sharedState->value = std::move(value); }
  };
  struct VoidPromise : detail::TaskPromiseBase {
    std::shared_ptr<State> sharedState = std::make_shared<State>();
    void return_void() {}
  };
  using PromiseBase = std::conditional_t<std::is_void_v<T>, VoidPromise, ValuePromise<T>>;

  struct promise_type : PromiseBase {
    promise_type() { init(); }
    // A member coroutine of a component remembers its component.
    template <class Self, class... Args>
    requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
    explicit promise_type(Self& component, Args&... /*args*/) {
      init();
      this->owner = component.anchor();
    }
    template <class First, class... Args>
    requires(!std::is_base_of_v<Component, std::remove_cvref_t<First>>) explicit promise_type(
        First& /*first*/, Args&... /*args*/) {
      init();
    }

    Task get_return_object() { return Task(this->sharedState); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto state = h.promise().sharedState;
        state->done = true;
        h.destroy();  // the result lives on in the shared state
        return detail::continuationOf(*state);
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { std::terminate(); }

   private:
    void init() {
      this->self = std::coroutine_handle<promise_type>::from_promise(*this);
      this->state = this->sharedState;
    }
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool isCompleted() const { return state_ && state_->done; }
  // The result of a completed task.
  template <class U = T>
  requires(!std::is_void_v<U>) const U& result() const { return *state_->value; }

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return !state || state->done; }
    template <class P>
    requires std::derived_from<P, detail::TaskPromiseBase>
    void await_suspend(std::coroutine_handle<P> h) noexcept { state->awaiter = &h.promise(); }
    decltype(auto) await_resume() const {
      if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  std::shared_ptr<State> state_;
};

// The completing side of a task that a service (not a coroutine) finishes later.
template <class T = void>
class TaskSource {
 public:
  explicit TaskSource(MainThreadQueue& queue)
      : queue_(&queue), state_(std::make_shared<detail::TaskState<T>>()) {}
  TaskSource(TaskSource&& other) noexcept = default;
  TaskSource& operator=(TaskSource&& other) noexcept {
    if (this != &other) {
      abandon();
      queue_ = other.queue_;
      state_ = std::move(other.state_);
    }
    return *this;
  }
  TaskSource(const TaskSource&) = delete;
  TaskSource& operator=(const TaskSource&) = delete;
  ~TaskSource() { abandon(); }

  Task<T> task() const { return Task<T>(state_); }
  bool isCompleted() const { return state_ && state_->done; }

  template <class V = T>
  requires(!std::is_void_v<V>) void setResult(V value) {
    if (!state_ || state_->done) return;
    state_->value = std::move(value);
    complete();
  }
  void setResult() requires std::is_void_v<T> {
    if (!state_ || state_->done) return;
    complete();
  }

 private:
  void complete() {
    state_->done = true;
    if (state_->awaiter) queue_->post(state_);
  }
  // Never completed: the coroutine waiting on it can never resume.
  void abandon() {
    if (state_ && !state_->done) detail::destroyAwaiter(*state_);
  }

  MainThreadQueue* queue_;
  std::shared_ptr<detail::TaskState<T>> state_;
};

// A task that completes when all of the given tasks have.
Task<void> whenAll(std::vector<Task<void>> tasks);

}  // namespace engine
