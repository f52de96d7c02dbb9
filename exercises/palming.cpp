/*
 * Decides anew in each late update whether both palm rays hit and the palms are near enough to the
 * camera and each other. If so a timer advances; if not, it is reset with the sound and the hands'
 * look. The timer carries the progress between frames and drives both the fade and the scene
 * change.
 */
#include "exercises/palming.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/ui_text.h"

namespace {
// The scene index palming returns to.
constexpr int kFirstScene = 0;

const char* word(bool b) { return b ? "True" : "False"; }
}  // namespace

std::string Palming::readout(bool watch, bool closer, float dist0, float dist1, float dist2) {
  return std::string(word(watch)) + "/" + word(closer) + "/" + engine::formatFixed(dist0, 1) + "/" +
         engine::formatFixed(dist1, 1) + "/" + engine::formatFixed(dist2, 1);
}

void Palming::start() { AS = getComponent<engine::AudioSource>(); }

void Palming::setOpacity(float opacity) {
  Lr->material()->setFloat("_Opacity", opacity);
  Rr->material()->setFloat("_Opacity", opacity);
}

void Palming::lateUpdate() {
  watch = false;
  // Records the left palm's hit alone, while `watch` needs both.
  left = false;

  // The right palm's ray is cast only when the left one hits.
  auto& physics = world().service<engine::Physics>();
  engine::RaycastHit hit;
  if (physics.raycast(L->position(), L->forward(), hit, engine::mathf::kInfinity, LM)) {
    left = true;
    if (physics.raycast(R->position(), R->forward(), hit, engine::mathf::kInfinity, LM)) {
      watch = true;
    }
  }

  const engine::Vector3 camera = engine::Camera::main(world())->transform().position();
  dist0 = (R->position() - L->position()).magnitude();
  dist1 = (camera - L->position()).magnitude();
  dist2 = (camera - R->position()).magnitude();
  // The head distances are summed, so palms at 0.30 m and 0.20 m still pass if they are under
  // 0.125 m apart.
  closer = dist1 + dist2 < 0.55f && dist0 < 0.125f;

  if (engine::UiText* text = T.get()) text->setText(readout(watch, closer, dist0, dist1, dist2));

  if (watch && closer) {
    if (!prevWatch) AS->play();
    timeWatch += world().time().deltaTime();
    Lr->setSharedMesh(handMeshL);
    Rr->setSharedMesh(handMeshR);
    // Opacity is 0.05 at the start, 0.525 after 2.5 s and 1 after 5 s, a second before the scene
    // change.
    setOpacity(timeWatch / 5 * 0.95f + 0.05f);
  } else {
    AS->stop();
    if (hideMR) {
      Lr->setSharedMesh(nullptr);
      Rr->setSharedMesh(nullptr);
    }
    // One frame with either condition false restarts the count.
    timeWatch = 0;
    setOpacity(0.05f);
  }

  if (timeWatch > 6) world().scenes().loadScene(kFirstScene);
  prevWatch = watch;
}
