// Watches the showcase and reports what a person would watch for: each rock thrown at the user
// (from where, how far away), each skybox switch (and Q and E pressed together), the panel
// fading out. It ends the run a little after the last rock it waits for. Optionally writes a
// per-frame CSV trace. ThrownRock, on the rock template, tells the reporter of each copy.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_text.h"
#include "exercises/demo/asteroids.h"
#include "exercises/demo/follow.h"
#include "exercises/demo/material_switch.h"
#include "exercises/demo/omni_decal_movement.h"
#include "exercises/demo/particle_attractor_bhv.h"
#include "scenes/arc_reporter.h"

namespace scenes {

class ShowcaseReporter : public ArcReporter {
 public:
  engine::Ref<MaterialSwitch> skySwitch;
  engine::Ref<engine::CanvasGroup> panel;
  engine::Ref<Asteroids> thrower;
  engine::Ref<OmniDecalMovement> decal;
  engine::Ref<engine::AudioSource> decalSound;
  engine::Ref<engine::UiText> title;
  engine::Ref<ParticleAttractorBhv> attractor;
  engine::Ref<Follow> follower;
  int rocksToWatch = 2;  // the run ends after this many rocks …
  double linger = 2.0;   // … and this many seconds more

  // Called by each new rock.
  void rockThrown(engine::SceneObject& rock);

  int rocks() const { return rocks_; }

 protected:
  void lateUpdate() override;

 private:
  std::string traceHeader() const override;
  void writeTraceRow(std::ostream& out) const override;
  void reportFinal() override;
  void watchSky();

  std::vector<engine::Ref<engine::SceneObject>> newRocks_;
  engine::Ref<engine::Material> sky_;
  bool skyKnown_ = false;
  bool panelGone_ = false;
  int rocks_ = 0;
  double endAt_ = -1;
  bool ended_ = false;
};

class ThrownRock : public engine::Component {
 public:
  engine::Ref<ShowcaseReporter> reporter;

 protected:
  void awake() override;
};

}  // namespace scenes
