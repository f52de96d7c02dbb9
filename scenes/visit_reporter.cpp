/*
 * Polls the state of a portal visit in lateUpdate and turns changes into time-stamped events.
 * Flags and milestone counters remember what has been reported, so a lasting state gives one line.
 * The events go to the run's output when there is one and are kept in a list that find searches.
 * awake subscribes to the end of the run for the final line and writes the trace header; onDestroy
 * undoes the subscription and flushes the trace. If no room is ready after a short wait, a
 * coroutine looks through the room scan for the cause.
 */
#include "scenes/visit_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "portal/portal_surface.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/phased_room_movement.h"
#include "portal_experience/portal_manager.h"
#include "portal_experience/scene_model_loader.h"
#include "xr/scene_model/scene_model.h"

namespace scenes {

namespace {

const char* phaseName(PhasedRoomMovement::FlyPhase p) {
  switch (p) {
    case PhasedRoomMovement::FlyPhase::Initial:
      return "Initial (waiting above the ceiling)";
    case PhasedRoomMovement::FlyPhase::StartFly:
      return "StartFly (descending into the room)";
    case PhasedRoomMovement::FlyPhase::PatrolSmooth:
      return "PatrolSmooth (patrolling the room)";
    case PhasedRoomMovement::FlyPhase::FaceTo:
      return "FaceTo (hovering before the user)";
    case PhasedRoomMovement::FlyPhase::PatrolSmoothEnd:
      return "PatrolSmoothEnd (holding still)";
    case PhasedRoomMovement::FlyPhase::EndFly:
      return "EndFly (leaving)";
  }
  // Reached for a value outside the enumeration; without a default label, compilers can warn when
  // a new phase has no text.
  return "?";
}

// The room loader runs its requests in the first few frames; by then it has chosen a ceiling if
// the room scan has one.
constexpr double kCeilingDeadline = 1.0;

// What the room loader takes for a ceiling: a locatable anchor whose only label is "Ceiling".
bool isCeiling(const xr::Anchor& anchor) {
  xr::AnchorLocatable locatable;
  xr::AnchorSemanticLabels labels;
  if (!anchor.tryGetLocatable(locatable) || !anchor.tryGetSemanticLabels(labels)) return false;
  std::vector<std::string> names;
  labels.getClassifications(names);
  // The empty test is needed because all_of is true for an empty list. An anchor labelled both
  // Ceiling and something else does not count.
  return !names.empty() && std::all_of(names.begin(), names.end(),
                                       [](const std::string& n) { return n == "Ceiling"; });
}

// Text beyond 255 characters is cut off. Arguments go straight to snprintf, so they must match the
// pattern, and a std::string has to be passed as c_str().
std::string format(const char* pattern, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

}  // namespace

const VisitEvent* VisitReporter::find(const std::string& prefix) const {
  for (const auto& e : events_) {
    // rfind from position 0 can match only at the start, so this tests for a prefix without
    // searching the whole text. The pointer returned is good until the next report, which may move
    // the list.
    if (e.text.rfind(prefix, 0) == 0) return &e;
  }
  return nullptr;
}

void VisitReporter::awake() {
  // One flag for each chakra, so the list must be filled before awake and must not grow
  // afterwards.
  lit_.assign(chakras.size(), false);
  auto& settings = world().service<RunReport>();
  // The callback holds a Ref and tests it, so a call after this component is gone does nothing.
  finishedListener_ = settings.finished.addListener([self = engine::Ref<VisitReporter>(this)] {
    if (self) self->reportFinalState();
  });
  trace_ = settings.trace;
  if (trace_) {
    *trace_ << "time,energy_volume,portal_opened,ready_to_close,surface_scale,rendering_distance,"
               "creature_phase,creature_x,creature_y,creature_z\n";
  }
}

void VisitReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  // Without an output the event is still recorded below, so find and events() work in a silent
  // run.
  if (std::ostream* out = world().service<RunReport>().out) {
    std::string stamp = format("%8.2f s", now);
    // From the opening on, the stamp also shows the time since then.
    if (openedAt_ >= 0) stamp += format("  (t = %6.2f)", now - openedAt_);
    *out << stamp << "  " << text << "\n";
  }
  events_.push_back({now, std::move(text)});
}

std::string VisitReporter::surfaceState() const {
  const auto* s = surface.get();
  if (!s) return "no surface";
  return format("surface scale %.2f, rendering distance %.1f m", s->transform().localScale().x,
                s->maxRenderingDistance);
}

void VisitReporter::lateUpdate() {
  const PhasedRoomMovement::RoomData& room = PhasedRoomMovement::RoomData::statics(world());
  const PortalManager::Statics& visit = PortalManager::statics(world());
  if (!ceilingChecked_ && !room.IsInitialized() &&
      world().time().timeAsDouble() >= kCeilingDeadline) {
    ceilingChecked_ = true;
    (void)explainMissingCeiling();  // reports when its requests complete
  }
  // Separate from the deadline check above: a room that is ready late still gets its line.
  if (!boundsReported_ && room.IsInitialized()) {
    boundsReported_ = true;
    const engine::Transform* plane = loader ? loader->PortalAnchorPoint.get() : nullptr;
    report("ceiling chosen at " + (plane ? plane->position().toString() : std::string("?")) +
           ": room bounds Min=" + room.MinBounds().toString() +
           ", Max=" + room.MaxBounds().toString());
  }

  const float volume = visit._volume;
  if (!opened_) {
    // Reports 0.25, 0.50 and 0.75; a rise from 0.2 to 0.6 in one frame gives the first two. This
    // runs before the opening check, so the growth lines come first when both fall in one frame.
    while (growthMilestone_ < 3 && volume >= 0.25f * static_cast<float>(growthMilestone_ + 1)) {
      ++growthMilestone_;
      report(format("energy volume %.2f: ", 0.25 * growthMilestone_) + surfaceState());
    }
  }
  if (!opened_ && visit.portal_opened) {
    opened_ = true;
    // Set before the report, so the opening line itself shows t = 0.00.
    openedAt_ = world().time().timeAsDouble();
    report("portal opened: " + surfaceState() + "; chakra sequence starts, alien switched on");
  }

  if (const PhasedRoomMovement* c = creature.get(); c && c->isActiveAndEnabled()) {
    const int phase = static_cast<int>(c->currentPhase);
    // phase_ starts at -1, which is no phase, so the first one seen is reported too.
    if (phase != phase_) {
      phase_ = phase;
      report(std::string("creature phase ") + phaseName(c->currentPhase) + " at " +
             c->transform().position().toString());
    }
    if (!creatureHome_ && c->currentPhase == PhasedRoomMovement::FlyPhase::EndFly &&
        c->transform().position().y >= c->outerHeight - 1e-3f) {
      creatureHome_ = true;
      report("creature back above the ceiling: its cycle is complete");
    }
  }

  for (std::size_t i = 0; i < chakras.size(); ++i) {
    if (!lit_[i] && chakras[i] && chakras[i]->alpha > 0) {
      lit_[i] = true;
      report(format("chakra %zu lights", i + 1));
    }
  }

  if (!closingSoundReported_ && closingSound && closingSound->isPlaying() && visit.portal_opened &&
      manager && manager->chakrasActivated) {
    closingSoundReported_ = true;
    report("closing sound plays; creature sent away");
  }

  if (!ready_ && visit.readyToClose) {
    ready_ = true;
    report("ready to close: energy volume set to 1, the lasers now shrink the portal");
  }
  // Waits for ready_, since the volume is also low while the portal is still growing. The marks
  // are 0.5 and then 0: a fall from 0.6 to -0.01 in one frame reports both, each as 0.00.
  if (ready_) {
    while (closingMilestone_ < 2 && volume <= (closingMilestone_ == 0 ? 0.5f : 0.0f)) {
      ++closingMilestone_;
      // A beam may take the volume a step below zero before the controller clamps it.
      report(format("energy volume %.2f: ", std::max(0.0, static_cast<double>(volume))) +
             surfaceState());
    }
  }

  if (alien) {
    const bool active = alien->activeSelf();
    // Needs a change from on to off, so an alien that has not yet been switched on does not count
    // as gone.
    if (alienWasActive_ && !active && !alienSwitchedOff_) {
      alienSwitchedOff_ = true;
      report("alien switched off");
    }
    alienWasActive_ = active;
  }

  if (trace_) writeTraceRow();

  // The visit is over once the creature has gone home and the portal has closed.
  if (!ended_ && creatureHome_ && alienSwitchedOff_ && closingMilestone_ >= 2) {
    ended_ = true;
    world().service<RunReport>().endRun();
  }
}

engine::Task<void> VisitReporter::explainMissingCeiling() {
  const std::string outcome = ": the portal has nowhere to open, so the visit does not start";
  auto& scene = world().service<xr::SceneModel>();
  std::vector<xr::Anchor> rooms;
  if (!co_await scene.fetchRooms(rooms)) {
    report("the room scan cannot be read (no scene permission)" + outcome);
    co_return;
  }
  if (rooms.empty()) {
    report("the room scan has no rooms" + outcome);
    co_return;
  }
  std::size_t anchors = 0;
  for (const xr::Anchor& r : rooms) {
    xr::AnchorContainer container;
    std::vector<xr::Anchor> children;
    if (!r.tryGetAnchorContainer(container) || !co_await container.fetchChildren(children)) {
      // A room without a container, or whose anchors cannot be fetched, is skipped and adds
      // nothing to the count.
      continue;
    }
    anchors += children.size();
    if (std::any_of(children.begin(), children.end(), isCeiling)) co_return;  // not the cause
  }
  report(anchors == 0
             ? "the room scan's rooms have no anchors" + outcome
             : "the room scan has no ceiling (no locatable anchor labelled Ceiling)" + outcome);
}

// The caller checks that trace_ is set. The ten values follow the header written in awake; without
// a creature the phase is -1 and the position zero.
void VisitReporter::writeTraceRow() {
  const PhasedRoomMovement* c = creature.get();
  const engine::Vector3 p = c ? c->transform().position() : engine::Vector3::zero();
  const auto* s = surface.get();
  const PortalManager::Statics& visit = PortalManager::statics(world());
  row_.fixed(world().time().timeAsDouble(), 4)
      .fixed(visit._volume, 4)
      .integer(visit.portal_opened ? 1 : 0)
      .integer(visit.readyToClose ? 1 : 0)
      .fixed(s ? s->transform().localScale().x : 0.0f, 4)
      .fixed(s ? s->maxRenderingDistance : 0.0f, 3)
      .integer(c ? static_cast<int>(c->currentPhase) : -1)
      .fixed(p.x, 3)
      .fixed(p.y, 3)
      .fixed(p.z, 3)
      .writeTo(*trace_);
}

void VisitReporter::onDestroy() {
  // Removed with the token from awake, so the run's event keeps no listener for a destroyed
  // reporter.
  world().service<RunReport>().finished.removeListener(finishedListener_);
  if (trace_) trace_->flush();
}

void VisitReporter::reportFinalState() {
  const PhasedRoomMovement* c = creature.get();
  const PortalManager::Statics& visit = PortalManager::statics(world());
  // What the portal shows: a beam may have taken the volume below 0 since the last clamp.
  const double shown = std::clamp(static_cast<double>(visit._volume), 0.0, 1.0);
  report(format("final: energy volume %.3f, portal %s, %s, ", shown,
                visit.readyToClose ? "ready to close" : (visit.portal_opened ? "open" : "closed"),
                surfaceState().c_str()) +
         (c ? std::string("creature ") + phaseName(c->currentPhase) : std::string("no creature")) +
         (alien && !alien->activeSelf() ? ", alien off" : ", alien on"));
}

}  // namespace scenes
