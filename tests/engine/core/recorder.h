// A component that writes every callback it receives into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"

namespace engine::test {

// Shared by the recorders of a test, so calls on several components stand in one order. Recorders
// hold a plain pointer to it, so it has to outlive the world that owns them.
struct Journal {
  std::vector<std::string> entries;
  void add(std::string e) { entries.push_back(std::move(e)); }
  void clear() { entries.clear(); }
};

class Recorder : public Component {
 public:
  Recorder() = default;
  Recorder(Journal& journal, std::string label) : label_(std::move(label)), journal_(&journal) {}

  std::string label_;

 protected:
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void fixedUpdate() override { note("fixed"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void onTransformParentChanged() override { note("parent"); }

 private:
  // Entries read label:callback, so label "a" in awake() gives "a:awake".
  void note(const char* what) {
    if (journal_) journal_->add(label_ + ":" + what);
  }
  // Stays null in a default-constructed recorder, which then records nothing and serves as a plain
  // component.
  Journal* journal_ = nullptr;
};

using test_support::kFrame;

}  // namespace engine::test
