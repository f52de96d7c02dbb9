/*
 * Plays a whole scene inside the constructor, collecting the printed report in a string, then
 * splits that into timed lines. The lookups search those finished lines by prefix, in printed
 * order, and step nothing.
 */
#include "tests/scenes/scene_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "scenes/build_list.h"
#include "scenes/run_report.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/test_platform.h"

namespace scenes_test {

SceneRun::SceneRun(const std::string& scene, const std::string& trace, double seconds)
    : world_(std::make_unique<engine::World>(test_support::testPlatform())) {
  auto& report = world_->service<scenes::RunReport>();
  report.out = &out_;
  std::string error;
  if (!trace.empty()) {
    EXPECT_TRUE(report.openTrace(trace, error)) << error;
  }
  scenes::registerBuildList(world_->scenes());
  const int index = world_->scenes().indexOf(scene);
  EXPECT_GE(index, 0) << scene;
  world_->loadSceneNow(index);
  // Ends at whichever comes first: the report's end, its natural length or the caller's limit. The
  // 1e-9 margin stops summed frame times that fall a hair short of a limit from costing an extra
  // frame.
  while (!report.runEnded() && world_->time().timeAsDouble() < report.naturalSeconds - 1e-9 &&
         world_->time().timeAsDouble() < seconds - 1e-9) {
    world_->step(test_support::kFrame);
    ++frames_;
  }
  ended_ = report.runEnded();
  endTime_ = world_->time().timeAsDouble();
  // Invoked while the stream is still attached, so anything printed in response is parsed too.
  report.finished.invoke();
  report.out = nullptr;

  std::istringstream in(out_.str());
  std::string line;
  while (std::getline(in, line)) {
    // "1.04 s  orb spawned" splits at index 4 into 1.04 and "orb spawned"; lines without the mark
    // are skipped.
    const std::size_t mark = line.find(" s  ");
    if (mark == std::string::npos) continue;
    lines_.push_back({std::strtod(line.c_str(), nullptr), line.substr(mark + 4)});
  }
}

const ArcLine* SceneRun::find(std::string_view prefix) const {
  for (const ArcLine& l : lines_) {
    if (l.text.starts_with(prefix)) return &l;
  }
  return nullptr;
}

const ArcLine& SceneRun::at(std::string_view prefix) const {
  // The far negative time makes a caller's time check fail instead of dereferencing null.
  static const ArcLine kMissing{-1e9, ""};
  const ArcLine* l = find(prefix);
  EXPECT_NE(l, nullptr) << "nothing printed starting with '" << prefix << "'";
  return l ? *l : kMissing;
}

// The pointers refer into this run's own lines, so they must not outlive it.
std::vector<const ArcLine*> SceneRun::findAll(std::string_view prefix) const {
  std::vector<const ArcLine*> out;
  for (const ArcLine& l : lines_) {
    if (l.text.starts_with(prefix)) out.push_back(&l);
  }
  return out;
}

}  // namespace scenes_test
