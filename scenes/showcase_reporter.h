// Watches the showcase and reports what a person would watch for: each rock thrown at the user
// (from where, how far away), each skybox switch (and Q and E pressed together), the panel
// fading out. It ends the run a little after the last rock it waits for. Optionally writes a
// per-frame CSV trace. ThrownRock, on the rock template, tells the reporter of each copy.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_text.h"
#include "exercises/demo/asteroids.h"
#include "exercises/demo/follow.h"
#include "exercises/demo/material_switch.h"
#include "exercises/demo/omni_decal_movement.h"
#include "exercises/demo/particle_attractor_bhv.h"

namespace scenes {

class ShowcaseReporter : public engine::Component {
 public:
  struct Line {
    double time;  // game time, seconds
    std::string text;
  };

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

  const std::vector<Line>& lines() const { return lines_; }
  std::vector<const Line*> find(const std::string& prefix) const;
  int rocks() const { return rocks_; }

 protected:
  void awake() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void report(std::string text);
  void watchSky();
  void writeTraceRow();

  std::vector<Line> lines_;
  std::vector<engine::Ref<engine::SceneObject>> newRocks_;
  std::shared_ptr<std::ofstream> trace_;
  decltype(std::declval<engine::Event<>&>().addListener({})) finished_{};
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
