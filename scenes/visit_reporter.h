// Watches one portal visit and reports what a person would watch for: the ceiling chosen and
// the room bounds, the portal growing, the opening, the creature's phases, each chakra lighting,
// the closing sound, ready-to-close, the creature switched off and the final state. Optionally
// writes a per-frame CSV trace. Ends the run once the creature has gone and the portal has closed.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/task.h"
#include "scenes/run_report.h"
#include "scenes/trace_row.h"

namespace engine {
class AudioSource;
}
namespace Quendal::Luminarch {
class PortalSurface;
}
class ChakraControl;
class PhasedRoomMovement;
class PortalManager;
class SceneModelLoader;

namespace scenes {

struct VisitEvent {
  double time;  // game time, seconds
  std::string text;
};

class VisitReporter : public engine::Component {
 public:
  engine::Ref<PortalManager> manager;
  engine::Ref<Quendal::Luminarch::PortalSurface> surface;
  engine::Ref<engine::SceneObject> alien;
  engine::Ref<PhasedRoomMovement> creature;
  std::vector<engine::Ref<ChakraControl>> chakras;
  engine::Ref<SceneModelLoader> loader;
  engine::Ref<engine::AudioSource> closingSound;

  const std::vector<VisitEvent>& events() const { return events_; }
  // Game time of the opening, or a negative number before it.
  double openedAt() const { return openedAt_; }
  // The first event whose text starts with `prefix`, or null.
  const VisitEvent* find(const std::string& prefix) const;

 protected:
  void awake() override;
  void lateUpdate() override;
  void onDestroy() override;

 public:
  // The closing line of the timeline.
  void reportFinalState();

 private:
  void report(std::string text);
  void writeTraceRow();
  engine::Task<void> explainMissingCeiling();
  std::string surfaceState() const;

  std::vector<VisitEvent> events_;
  std::shared_ptr<std::ostream> trace_;
  TraceRow row_;
  double openedAt_ = -1;
  bool boundsReported_ = false;
  bool ceilingChecked_ = false;
  bool opened_ = false;
  bool ready_ = false;
  bool closingSoundReported_ = false;
  bool alienWasActive_ = false;
  bool alienSwitchedOff_ = false;
  bool creatureHome_ = false;
  bool ended_ = false;
  int phase_ = -1;
  int growthMilestone_ = 0;
  int closingMilestone_ = 0;
  std::vector<bool> lit_;
  engine::ListenerToken finishedListener_;
};

}  // namespace scenes
