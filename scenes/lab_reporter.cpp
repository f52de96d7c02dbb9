/*
 * Records what happens around portals: transporter events, teleports with position and velocity
 * before and after, and portals that change place. Listeners on the transporters lead to heard,
 * which begins to watch an object the first time an event names it; from then on the object's own
 * events before and after a move are paired into one teleport record. Report lines go to the run's
 * output and are also kept in memory. The late update looks for moved portals, writes the ball's
 * trace row and ends the run when its time has come.
 */
#include "scenes/lab_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "portal/portal.h"
#include "portal/portal_transporter.h"
#include "portal/portalable_object.h"
#include "scenes/run_report.h"

namespace scenes {

using Quendal::Luminarch::Portal;
using Quendal::Luminarch::PortalableObject;
using Quendal::Luminarch::PortalTransporter;

namespace {

// Null for an object without a rigid body, which the callers check.
engine::Rigidbody* bodyOf(const PortalableObject& object) { return object._rigidbody.get(); }

}  // namespace

void LabReporter::onEnable() {
  // The listeners hold this reference instead of a bare pointer, so a call that comes after the
  // reporter is gone finds null and does nothing.
  const engine::Ref<LabReporter> self(this);
  for (const engine::Ref<PortalTransporter>& ref : transporters) {
    PortalTransporter* t = ref.get();
    if (t == nullptr) continue;
    Subscription s{ref, {}};
    // Makes a listener that remembers its transporter and the event's name. The name is kept as a
    // bare pointer, which holds because string literals last for the whole program.
    auto on = [self, ref](const char* event) {
      return [self, ref, event](PortalableObject* object) {
        LabReporter* r = self.get();
        if (r != nullptr && ref) r->heard(*ref, event, object);
      };
    };
    // The position of each token matters: onDisable removes the listeners by the same indices.
    s.tokens[0] = t->OnObjectEnteredPortal.addListener(on("OnObjectEnteredPortal"));
    s.tokens[1] =
        t->OnObjectTransportedAwayFromHere.addListener(on("OnObjectTransportedAwayFromHere"));
    s.tokens[2] = t->OnObjectTransportedToHere.addListener(on("OnObjectTransportedToHere"));
    s.tokens[3] = t->OnObjectExitedPortal.addListener(on("OnObjectExitedPortal"));
    subscriptions_.push_back(s);
  }
}

void LabReporter::onDisable() {
  // A transporter that no longer exists is skipped. Clearing the list afterwards lets a later
  // onEnable subscribe afresh without keeping old tokens.
  for (Subscription& s : subscriptions_) {
    if (PortalTransporter* t = s.transporter.get()) {
      t->OnObjectEnteredPortal.removeListener(s.tokens[0]);
      t->OnObjectTransportedAwayFromHere.removeListener(s.tokens[1]);
      t->OnObjectTransportedToHere.removeListener(s.tokens[2]);
      t->OnObjectExitedPortal.removeListener(s.tokens[3]);
    }
  }
  subscriptions_.clear();
}

void LabReporter::start() {
  portalsAt_.clear();
  // Where the portals stand at the start, so only later moves are reported. An empty reference
  // still takes a place, which keeps the indices equal to those of the portal list.
  for (const engine::Ref<Portal>& p : portals) {
    portalsAt_.push_back(p ? p->transform().position() : engine::Vector3{});
  }
  trace_ = world().service<RunReport>().trace;
  if (trace_) *trace_ << "time,ball_x,ball_y,ball_z,ball_vx,ball_vy,ball_vz,ball_speed\n";
}

void LabReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.2f s", now);
    *out << stamp << "  " << text << "\n";
  }
  // Kept even when there is no output stream; the text is moved only here, after it has been
  // printed.
  lines_.push_back({now, std::move(text)});
}

void LabReporter::heard(const PortalTransporter& transporter, const char* event,
                        PortalableObject* object) {
  const std::string name = object != nullptr ? object->sceneObject().name() : "(none)";
  events_.push_back({world().time().timeAsDouble(), transporter.sceneObject().name(), event, name});
  report(transporter.sceneObject().name() + " " + event + " " + name);
  // Comes after the event's own line and does nothing for an object that is already watched.
  if (object != nullptr) watch(*object);
}

void LabReporter::watch(PortalableObject& object) {
  // The insert fails for a known object, so its listeners are added once and a teleport is not
  // recorded twice.
  if (!watched_.insert(engine::Ref<PortalableObject>(object)).second) return;
  const engine::Ref<LabReporter> self(this);
  object.OnPrePortalEvent.addListener([self](PortalableObject* o, Portal* from) {
    if (LabReporter* r = self.get(); r != nullptr && o != nullptr) r->beforeMove(*o, from);
  });
  object.OnPostPortalEvent.addListener([self](PortalableObject* o, Portal*) {
    if (LabReporter* r = self.get(); r != nullptr && o != nullptr) r->afterMove(*o);
  });
}

// Takes the first half of a teleport and parks it until afterMove finds it by the object's
// identity. Several objects can be under way at the same time.
void LabReporter::beforeMove(PortalableObject& object, Portal* from) {
  Teleport t;
  t.time = world().time().timeAsDouble();
  t.object = object.sceneObject().name();
  t.from = from != nullptr ? from->sceneObject().name() : "(none)";
  t.positionBefore = object.transform().position();
  if (const engine::Rigidbody* body = bodyOf(object)) {
    t.hasBody = true;
    t.velocityBefore = body->velocity();
  }
  moving_.push_back({engine::Ref<PortalableObject>(object), t});
}

void LabReporter::afterMove(PortalableObject& object) {
  const auto it = std::find_if(moving_.begin(), moving_.end(),
                               [&object](const Move& m) { return m.who.get() == &object; });
  // A move whose beginning was not seen has nothing to compare with and is left out.
  if (it == moving_.end()) return;
  Teleport t = it->teleport;
  // Erased once copied, so the next teleport of the same object starts a new record.
  moving_.erase(it);
  t.positionAfter = object.transform().position();
  if (const engine::Rigidbody* body = bodyOf(object)) t.velocityAfter = body->velocity();
  std::string text = "teleport " + t.object + " out of " + t.from + ": position " +
                     t.positionBefore.toString() + " -> " + t.positionAfter.toString();
  text += t.hasBody
              ? ", velocity " + t.velocityBefore.toString() + " -> " + t.velocityAfter.toString()
              : ", velocity none (no rigid body)";
  teleports_.push_back(t);
  report(std::move(text));
}

void LabReporter::watchPortals() {
  // Both sizes are checked because the portal list may have changed since the positions were
  // stored.
  for (std::size_t i = 0; i < portals.size() && i < portalsAt_.size(); ++i) {
    const Portal* p = portals[i].get();
    if (p == nullptr) continue;
    const engine::Vector3 at = p->transform().position();
    // The stored place changes only with a report, so slow drift adds up: steps of 4 mm in one
    // direction are reported at the third, when 12 mm have passed.
    if (engine::Vector3::distance(at, portalsAt_[i]) < 0.01f) continue;
    portalsAt_[i] = at;
    const engine::Collider* wall = p->wallCollider.get();
    report(p->sceneObject().name() + " put at " + at.toString() + " on " +
           (wall != nullptr ? wall->sceneObject().name() : std::string("no wall")));
  }
}

void LabReporter::lateUpdate() {
  watchPortals();
  if (trace_) {
    const engine::Rigidbody* body = ball.get();
    // Without a ball the row is still written, with zeros, so the trace keeps its rhythm of one
    // row per frame.
    const engine::Vector3 p = body != nullptr ? body->transform().position() : engine::Vector3{};
    const engine::Vector3 v = body != nullptr ? body->velocity() : engine::Vector3{};
    char row[192];
    std::snprintf(row, sizeof row, "%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n",
                  world().time().timeAsDouble(), static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z), static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z), static_cast<double>(v.magnitude()));
    *trace_ << row;
  }
  // An end time of zero or less means the run is not ended from here. The tolerance avoids waiting
  // one frame more through rounding, and the flag lets the call happen only once.
  if (!ended_ && endsAt > 0 && world().time().timeAsDouble() >= endsAt - 1e-9) {
    ended_ = true;
    world().service<RunReport>().endRun();
  }
}

}  // namespace scenes
