/*
 * Recognize and update work together through pumpit: an accepted word raises it, and update then
 * fills the current chakra frame by frame until the filling's time is up. The index current
 * selects the marker in stack, the word list in approve and the syllable in Recogs, so the three
 * must share one order. When the level reaches 1, current moves on, and past the last marker
 * update does nothing more.
 */
#include "portal_experience/lvl.h"

#include <cmath>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/math/vector.h"
#include "engine/render/text.h"
#include "portal_experience/chakra_control.h"
#include "voice/parlomir.h"

namespace {
constexpr float kGraceSeconds = 5;
}  // namespace

std::vector<std::string> lvl::seedSyllables() {
  return {"ЛАМ", "ВАМ", "РАМ", "ЯМ", "ХАМ", "ОМ", "АУМ"};
}

std::vector<std::vector<std::string>> lvl::approvedWords() {
  return {
      {"lamb", "plum", "long"}, {"van", "rom", "lamb", "mom", "one", "warm"},
      {"rom", "drum", "run"},   {"yam", "yum", "bom"},
      {"hum", "home", "bom"},   {"home", "bom", "bomb", "on"},
      {"home", "bom", "bomb"},
  };
}

void lvl::start() {
  Recogs = seedSyllables();
  for (std::vector<std::string>& words : approvedWords()) approve.push_back(std::move(words));
  startSequence(SwitchToReco(false));
}

engine::Sequence lvl::SwitchToReco(bool /*recog*/) {
  co_await engine::waitSeconds(1);
  if (voice::Parlomir* voiceComponent = GVC.get()) voiceComponent->onStartListening();
}

ChakraControl* lvl::marker(int index) const {
  if (index < 0 || index >= static_cast<int>(stack.size())) return nullptr;
  return stack[static_cast<std::size_t>(index)].get();
}

void lvl::Recognize(const std::string& s) {
  // Words heard during a filling are dropped, not queued, so fillings can't overlap.
  if (pumpit) return;
  // Before the level has started, or past the last list, no word belongs to a chakra.
  if (current < 0 || current >= static_cast<int>(approve.size())) return;
  const std::vector<std::string>& words = approve[static_cast<std::size_t>(current)];
  bool listed = false;
  for (const std::string& w : words) listed = listed || w == s;
  if (!listed) return;
  world().logger().info("Recognize " + s);
  pumpit = true;
  pumpitTime = 0;
  if (current < static_cast<int>(Recogs.size())) Word = Recogs[static_cast<std::size_t>(current)];
  loudness = 0.0001f;
}

void lvl::update() {
  const int count = static_cast<int>(stack.size());
  if (current >= count) return;
  const float dt = world().time().deltaTime();

  // Runs before the filling block, so a word accepted in the grace period is cancelled before it
  // adds any level.
  if (time < kGraceSeconds) {
    pumpit = false;
    time += dt;
  }

  if (pumpit) {
    if (pumpitTime < maxPumpIt) {
      // With 7 steps of 5 s the level rises by 1/35 per second, so one filling adds about 1/7.
      currentLVL += dt / (maxPumpIt * static_cast<float>(steps));
      // Maps level 0..1 to alpha 0.2..1, which keeps an empty current marker faintly visible.
      if (ChakraControl* m = marker(current)) m->alpha = currentLVL * 0.8f + 0.2f;
      pumpitTime += dt;
    } else {
      pumpitTime = 0;
      pumpit = false;
      Word = "";
    }
  }

  if (currentLVL >= 1) {
    // Ends the pulse at normal size, since later frames scale only the new current marker.
    if (ChakraControl* m = marker(current)) m->transform().setLocalScale(engine::Vector3::one());
    current += 1;
    currentLVL = 0;
    if (current == count) return;
  }

  // Triangle wave: 1.0 → 1.2 → 1.0 every 0.8 s.
  const float x = 0.5f * world().time().time();
  // p is x modulo 0.4. At 1 s, x is 0.5, p is 0.1 and w is 0.1, giving scale 1.1.
  const float p = x - 0.4f * std::floor(x / 0.4f);
  const float w = 0.2f - std::fabs(p - 0.2f);
  if (ChakraControl* m = marker(current))
    m->transform().setLocalScale(engine::Vector3::one() * (1 + w));

  if (engine::Text* text = T.get()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Chakra: %d: %.0f%%", current + 1,
                  std::round(currentLVL * 100));
    text->setText(buffer);
  }
}
