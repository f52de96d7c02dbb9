#include "engine/core/task.h"

namespace engine {

namespace detail {

void destroyAwaiter(TaskStateBase& state) {
  TaskPromiseBase* awaiter = std::exchange(state.awaiter, nullptr);
  if (awaiter) awaiter->self.destroy();  // its promise frees its own awaiters in turn
}

std::coroutine_handle<> continuationOf(TaskStateBase& state) {
  TaskPromiseBase* awaiter = std::exchange(state.awaiter, nullptr);
  if (!awaiter) return std::noop_coroutine();
  if (awaiter->ownerGone()) {
    awaiter->self.destroy();
    return std::noop_coroutine();
  }
  return awaiter->self;
}

}  // namespace detail

MainThreadQueue::~MainThreadQueue() { clear(); }

void MainThreadQueue::post(std::shared_ptr<detail::TaskStateBase> completed) {
  queue_.push_back(std::move(completed));
}

void MainThreadQueue::drain() {
  // Continuations may complete further tasks; those run in this same step. The bound keeps a
  // task that re-posts itself forever from hanging the frame.
  for (int round = 0; round < 10000 && !queue_.empty(); ++round) {
    draining_.swap(queue_);
    for (std::size_t i = 0; i < draining_.size(); ++i) {
      auto next = detail::continuationOf(*draining_[i]);
      if (next != std::noop_coroutine()) next.resume();
    }
    draining_.clear();
  }
}

void MainThreadQueue::clear() {
  auto queued = std::move(queue_);
  queue_.clear();
  for (auto& state : queued) detail::destroyAwaiter(*state);
}

Task<void> whenAll(std::vector<Task<void>> tasks) {
  for (auto& t : tasks) co_await t;
}

}  // namespace engine
