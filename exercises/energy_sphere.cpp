/*
 * Runs a two-palm gesture as a state machine driven by d, the distance between the palms. Each
 * frame, update measures d with one ray from each palm, lets stepPhase change the phase and choose
 * a target volume, brightens the sphere while it is being compressed, draws it toward the palms'
 * midpoint, and then refreshes the panel and the sound. That order matters, because brighten and
 * the panel use the phase and step just set. The thresholds are expected to satisfy close < middle
 * < far.
 */
#include "exercises/energy_sphere.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "portal_experience/orb_controller.h"

using engine::Vector3;

namespace {

constexpr float kRayLength = 1000;
// A released sphere goes to a layer the palm rays never test.
constexpr int kReleasedLayer = engine::Layers::kIgnoreRaycast;
const engine::Color kHitColor{1, 235.0f / 255, 4.0f / 255, 1};

void drawRay(engine::Collider& cast, float length, engine::Color color) {
  auto* line = cast.getComponent<engine::LineRenderer>();
  if (line == nullptr) return;
  const Vector3 from = cast.transform().position();
  line->setPositionCount(2);
  line->setPosition(0, from);
  line->setPosition(1, from + cast.transform().up() * length);
  line->material()->setColor(color);
}

// Connected reports a missed ray as infinity, which the panel shows as a sign instead of digits.
std::string fixed(float v, int decimals) {
  if (std::isinf(v)) return v > 0 ? "\u221e" : "-\u221e";
  return engine::formatFixed(v, decimals);
}

}  // namespace

const char* EnergySphere::phaseName(phase p) {
  switch (p) {
    case phase::empty:
      return "empty";
    case phase::coherent:
      return "coherent";
    case phase::compress:
      return "compress";
    case phase::finishcompress:
      return "finishcompress";
    case phase::drag:
      return "drag";
    case phase::overcompress:
      return "overcompress";
  }
  return "?";
}

// Highlight runs from 0 to 11 and is shown times ten, so 2.5 reads 25% and the top value 110%.
std::string EnergySphere::panelText(phase p, int step, float highlight, float d) {
  return std::string("PHASE: ") + phaseName(p) + "\nSTEP: " + std::to_string(step) +
         "\nSHINE: " + fixed(highlight * 10, 0) + "%\nDIST:" + fixed(d, 2);
}

// The receiver's name doubles as the name of the layer to test, so any collider on that layer
// counts as a hit. An unknown layer gives an empty mask and therefore a miss.
float EnergySphere::Connected(engine::Collider& cast, engine::Collider& reciever) {
  const std::string& name = reciever.sceneObject().name();
  const int layer = world().layers().nameToLayer(name);
  mask = layer >= 0 ? engine::layerBit(layer) : 0;

  engine::RaycastHit hit;
  const Vector3 from = cast.transform().position();
  if (world().service<engine::Physics>().raycast(from, cast.transform().up(), hit,
                                                 engine::mathf::kInfinity, mask)) {
    drawRay(cast, hit.distance, kHitColor);
    return hit.distance;
  }
  // A miss on the sphere falls back to the distance between centres, so SphereConnect still gets a
  // finite number; the palm's line is not redrawn in that case.
  if (name == "sphere") return (from - reciever.transform().position()).magnitude();
  drawRay(cast, kRayLength, engine::Color::white());
  return engine::mathf::kInfinity;
}

// True when the palms are on average less than 1 from the sphere. Without a sphere it is false,
// which keeps stepPhase from entering compress.
bool EnergySphere::SphereConnect() {
  engine::Collider* s = sphere.get();
  if (s == nullptr) return false;
  return (Connected(*left, *s) + Connected(*right, *s)) / 2 < 1;
}

Vector3 EnergySphere::palmsMidpoint() const {
  return (left->transform().position() + right->transform().position()) / 2;
}

// The name and the layer must both be "sphere", since Connected looks the layer up by the object's
// name.
void EnergySphere::CreateSphere() {
  engine::SceneObject& copy = world().instantiate(*SpherePrefab);
  CurrentSphere = copy;
  copy.setName("sphere");
  sphere = copy.getComponent<engine::Collider>();
  copy.transform().setPosition(palmsMidpoint());
  copy.setLayer(world().layers().nameToLayer("sphere"));
}

// Moves at most one phase per frame. An infinite d counts as beyond far, so a lost ray leads back
// to empty, by way of coherent when compressing.
void EnergySphere::stepPhase() {
  switch (_phase) {
    case phase::empty:
      if (d < far && d > middle) {
        _phase = phase::coherent;
        // Entries from empty alternate: the first makes a sphere, the next lets it go and restarts
        // the count, and the one after makes a new sphere.
        if (!CurrentSphere) {
          CreateSphere();
        } else {
          CurrentSphere->setLayer(kReleasedLayer);
          CurrentSphere.reset();
          step = 0;
        }
        AS->setVolume(0);
      }
      ASvolume = 0;
      break;
    case phase::coherent:
      ASvolume = 0.1f;
      if (d > far) _phase = phase::empty;
      if (d < middle && SphereConnect()) _phase = phase::compress;
      break;
    case phase::compress:
      if (d > middle) _phase = phase::coherent;
      if (d < close && SphereConnect()) {
        step += 1;
        // The count must exceed steps: with steps at 3, the fourth squeeze leads to drag.
        _phase = step > steps ? phase::drag : phase::finishcompress;
      }
      // Rises from 0 at middle to 1 at close.
      ASvolume = 1 - (d - close) / (middle - close);
      break;
    case phase::finishcompress:
      // The palms must open past middle before another squeeze can count, so holding them closed
      // adds a single step.
      if (middle < d && d < far) {
        _phase = phase::coherent;
      } else if (d > far) {
        _phase = phase::empty;
      }
      ASvolume = 0.1f;
      break;
    case phase::drag:
      if (d > far) _phase = phase::empty;
      ASvolume = 0.1f;
      break;
    case phase::overcompress:
      break;
  }
}

// Each finished squeeze adds a whole unit to the current squeeze's fraction. With middle 0.6,
// close 0.2, d 0.4 and step 2, highlight is 2.5, the orb's multiplier 0.45 and the scale 0.075.
void EnergySphere::brighten() {
  engine::SceneObject* current = CurrentSphere.get();
  if (current != nullptr) current->setActive(true);
  const float squeeze = engine::mathf::clamp01((middle - d) / (middle - close));
  highlight = engine::mathf::clamp(squeeze + static_cast<float>(step), 0.0f, 11.0f);
  world().logger().info(engine::toString(highlight) + "/" + engine::toString(d) + " /" +
                        engine::toString(close) + " /" + engine::toString(far));
  if (current == nullptr) return;  // a cycle after a release runs without a sphere
  if (auto* orb = current->getComponent<orbController>()) orb->multiplier = highlight / 10 + 0.2f;
  current->transform().setLocalScale(Vector3::one() * (0.03f * highlight));
}

void EnergySphere::showPanel() {
  info->setText(panelText(_phase, step, highlight, d));
  dist->setValue(d);
  // The bar widens as its threshold falls: 0.6 gives a width of 80.
  if (auto* bar = _far->rectTransform()) bar->setSizeDelta({(1 - middle) * 200, 100});
  if (auto* bar = _middle->rectTransform()) bar->setSizeDelta({(1 - close) * 200, 100});
}

void EnergySphere::update() {
  // One missed ray makes the mean infinite, so both palms must point at each other to register a
  // distance.
  d = (Connected(*left, *right) + Connected(*right, *left)) / 2;
  stepPhase();
  if (_phase == phase::compress) brighten();
  if (_phase != phase::empty) {
    if (engine::SceneObject* current = CurrentSphere.get()) {
      engine::Transform& t = current->transform();
      // Covers a fifth of the gap each frame, so the sphere trails the hands; in the empty phase
      // it rests where it is.
      t.setPosition(Vector3::lerp(t.position(), palmsMidpoint(), 0.2f));
    }
  }
  showPanel();
  // Closes 2.5% of the gap to the target each frame, so phase changes fade the sound in or out.
  AS->setVolume(AS->volume() + (ASvolume - AS->volume()) * 0.025f);
}
