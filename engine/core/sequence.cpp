/*
 * Drives coroutines that pause for a frame, for game time or for one another. start() runs a
 * sequence to its first wait; the awaiters then record in its SequenceState what it waits for and
 * which innermost frame to resume. resumeDue() goes through the states, resumes those whose frame
 * or time condition holds, and drops finished ones afterwards. A wait on another sequence is not
 * polled: finished() resumes the waiters directly. The running flag keeps a sequence from being
 * resumed or destroyed while its own code is executing.
 */
#include "engine/core/sequence.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Long waits are compared in double game time; this absorbs the rounding of summed frame times.
constexpr double kWaitTolerance = 1e-6;
}  // namespace

// Inside Instantiate a copied component starts without sequences of its own.
SequenceHandle::SequenceHandle(const SequenceHandle& other)
    : state_(detail::activeCloneContext() ? std::weak_ptr<detail::SequenceState>() : other.state_) {
}
SequenceHandle& SequenceHandle::operator=(const SequenceHandle& other) {
  if (this != &other) state_ = detail::activeCloneContext() ? decltype(state_)() : other.state_;
  return *this;
}

bool SequenceHandle::running() const {
  auto s = state_.lock();
  return s && !s->done;
}

// A nested sequence passes control straight back to its awaiter. Only the root, which has no
// continuation, reports the whole state as finished.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.state) p.state->scheduler->finished(*p.state);
  return std::noop_coroutine();
}

void Sequence::promise_type::FrameAwaiter::await_suspend(std::coroutine_handle<promise_type> h) {
  auto* s = h.promise().state;
  s->scheduler->suspendForFrame(*s, h);
}

void Sequence::promise_type::SecondsAwaiter::await_suspend(std::coroutine_handle<promise_type> h) {
  auto* s = h.promise().state;
  s->scheduler->suspendForSeconds(*s, h, seconds);
}

// An empty handle, or one whose state is already gone or done, lets the awaiting coroutine go on
// without suspending.
bool Sequence::promise_type::HandleAwaiter::await_ready() { return !target || target->done; }

void Sequence::promise_type::HandleAwaiter::await_suspend(std::coroutine_handle<promise_type> h) {
  auto* s = h.promise().state;
  s->scheduler->suspendForSequence(*s, h, target);
}

std::coroutine_handle<> Sequence::promise_type::NestedAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) {
  auto& childPromise = child.handle_.promise();
  // The child shares the root's state, so a wait inside it stores the child's own frame as the
  // leaf and the scheduler resumes that frame directly, not the root.
  childPromise.state = h.promise().state;
  childPromise.continuation = h;
  return child.handle_;
}

SequenceScheduler::~SequenceScheduler() { clear(); }

SequenceHandle SequenceScheduler::start(Component& owner, Sequence sequence) {
  if (!sequence.valid()) return {};
  auto state = std::make_shared<detail::SequenceState>();
  state->scheduler = this;
  state->owner = &owner;
  state->root = std::move(sequence);
  // Must be set before the first resume, because the awaiters and the final awaiter reach the
  // scheduler through this pointer.
  state->root.handle_.promise().state = state.get();
  state->leaf = state->root.handle_;
  states_.push_back(state);
  run(*state);
  return SequenceHandle(state);
}

void SequenceScheduler::run(detail::SequenceState& s) {
  // Cleared before resuming, so that whatever the coroutine awaits next can record a new wait
  // here.
  s.wait = detail::SequenceState::Wait::None;
  s.running = true;
  s.leaf.resume();
  s.running = false;
  if (s.stopRequested) stopState(s);
}

void SequenceScheduler::suspendForFrame(detail::SequenceState& s, std::coroutine_handle<> leaf) {
  s.leaf = leaf;
  s.wait = detail::SequenceState::Wait::Frame;
  s.waitFrame = time_.frameCount();
}

void SequenceScheduler::suspendForSeconds(detail::SequenceState& s, std::coroutine_handle<> leaf,
                                          float seconds) {
  s.leaf = leaf;
  s.wait = detail::SequenceState::Wait::Seconds;
  s.waitFrame = time_.frameCount();
  s.waitStart = time_.timeAsDouble();
  s.waitSeconds = seconds;
}

void SequenceScheduler::suspendForSequence(detail::SequenceState& s, std::coroutine_handle<> leaf,
                                           const std::shared_ptr<detail::SequenceState>& target) {
  s.leaf = leaf;
  s.wait = detail::SequenceState::Wait::Sequence;
  // Held weakly, so being listed as a waiter does not keep a dropped sequence alive.
  target->waiters.push_back(s.weak_from_this());
}

void SequenceScheduler::finished(detail::SequenceState& s) {
  s.done = true;
  needsCompaction_ = true;
  // Taken out first, since a resumed waiter can run code that reaches this state again while the
  // loop is going.
  auto waiters = std::move(s.waiters);
  for (auto& w : waiters) {
    if (auto waiter = w.lock();
        waiter && !waiter->done && waiter->wait == detail::SequenceState::Wait::Sequence) {
      run(*waiter);
    }
  }
}

void SequenceScheduler::stopState(detail::SequenceState& s) {
  if (s.done) return;
  // An executing frame cannot be destroyed, so the stop is only noted; run() carries it out once
  // the coroutine suspends.
  if (s.running) {
    s.stopRequested = true;
    return;
  }
  // Destroying the root frame destroys the nested frames it owns.
  s.root = Sequence();
  s.leaf = {};
  finished(s);
}

void SequenceScheduler::stop(const SequenceHandle& handle) {
  if (auto s = handle.state_.lock()) stopState(*s);
}

void SequenceScheduler::stopAll(const Component& owner) {
  // Goes by index and copies the pointer, because stopping one sequence can resume waiters that
  // start new ones and grow the vector.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    auto s = states_[i];
    if (s->owner == &owner) stopState(*s);
  }
}

bool SequenceScheduler::due(const detail::SequenceState& s) const {
  using Wait = detail::SequenceState::Wait;
  if (s.done || s.running) return false;
  switch (s.wait) {
    case Wait::Frame:
      return time_.frameCount() > s.waitFrame;
    // Even a wait of 0 seconds lasts until a later frame. A 2 second wait begun at 5.0 is due at
    // 6.9999995, as 1.9999995 is at least 1.999999.
    case Wait::Seconds:
      return time_.frameCount() > s.waitFrame &&
             time_.timeAsDouble() - s.waitStart >= s.waitSeconds - kWaitTolerance;
    case Wait::None:
    case Wait::Sequence:
      return false;
  }
  return false;
}

void SequenceScheduler::resumeDue() {
  // Sequences started during this step begin waiting from this frame, so they are not due yet.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    auto s = states_[i];
    if (due(*s)) run(*s);
  }
  if (needsCompaction_) {
    needsCompaction_ = false;
    std::erase_if(states_, [](const auto& s) { return s->done && !s->running; });
  }
}

// Bypasses finished(), so sequences waiting on the cleared ones are not resumed.
void SequenceScheduler::clear() {
  auto states = std::move(states_);
  states_.clear();
  for (auto& s : states) {
    s->root = Sequence();
    s->done = true;
  }
}

// Counts by the done flag, as finished states stay in the list until resumeDue() removes them.
std::size_t SequenceScheduler::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(states_.begin(), states_.end(), [](const auto& s) { return !s->done; }));
}

}  // namespace engine
