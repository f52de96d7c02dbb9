// The trace of a scene that tracks nothing else: one CSV row per frame with the game time and the
// number of frames run, so that --trace means the same for every scene of the build list.
#pragma once

#include <iosfwd>
#include <memory>

#include "engine/core/component.h"

namespace scenes {

class FrameTrace : public engine::Component {
 protected:
  void start() override;
  void lateUpdate() override;

 private:
  std::shared_ptr<std::ostream> trace_;
  long frames_ = 0;
};

}  // namespace scenes
