#include "scenes/chakra_scene.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/text.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/lvl.h"
#include "scenes/chakra_reporter.h"
#include "scenes/scene_assets.h"
#include "voice/log.h"
#include "voice/parlomir.h"

namespace scenes {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;

namespace {

const Color kChakraColors[7] = {{1, 0, 0, 1},    {1, 0.5f, 0, 1}, {1, 1, 0, 1},   {0, 1, 0, 1},
                                {0, 0.6f, 1, 1}, {0.3f, 0, 1, 1}, {0.8f, 0, 1, 1}};

// Words the dictionary pronounces like another accepted word; the grammar holds each sound once,
// or the recognizer picks between the two at random. "bomb" sounds as "bom", which every chakra
// that takes "bomb" also takes.
const char* const kHomophones[] = {"bomb"};

// One grammar of every word the level accepts, in the level's order, each once. There is no
// keyword: the chant is the syllables alone.
voice::GrammarFileStruct chakraGrammar() {
  voice::GrammarFileStruct grammar{"chakra", {}};
  for (const std::vector<std::string>& words : lvl::approvedWords()) {
    for (const std::string& word : words) {
      const bool homophone =
          std::find(std::begin(kHomophones), std::end(kHomophones), word) != std::end(kHomophones);
      if (!homophone && std::find(grammar.commands.begin(), grammar.commands.end(), word) ==
                            grammar.commands.end()) {
        grammar.commands.push_back(word);
      }
    }
  }
  return grammar;
}

}  // namespace

void buildChakraScene(World& w) {
  SceneObject& camera = w.createObject("Main Camera");
  camera.setTag("MainCamera");
  camera.addComponent<engine::Camera>();
  camera.transform().setPosition({0, 1.6f, -0.5f});

  engine::Material& particles = makeMaterial(w, "Mindful/Particles", Color::white(), "Particles");
  std::vector<Ref<ChakraControl>> markers;
  for (int i = 0; i < 7; ++i) {
    SceneObject& marker = w.createObject("Chakra " + std::to_string(i + 1));
    marker.transform().setPosition({0, 0.95f + 0.14f * static_cast<float>(i), 0.7f});
    makeParticles(w, "Particles", &marker.transform(), particles, kChakraColors[i], 15);
    auto& chakra = marker.addComponent<ChakraControl>();
    chakra.alpha = 0;
    markers.emplace_back(chakra);
  }

  SceneObject& logObject = w.createObject("Voice Log");
  auto& logText = logObject.addComponent<engine::Text>();
  logText.setFontSize(12);
  auto& voiceLog = logObject.addComponent<voice::Log>();

  SceneObject& voiceObject = w.createObject("Voice");
  auto& voice = voiceObject.addComponent<voice::Parlomir>();
  voice.Enable = false;  // recognizer progress only when debugging
  voice.lang = voice::Parlomir::language::en_US;
  voice.grammarStructs = {chakraGrammar()};
  // "yum" chanted with an open vowel, as ЯМ is; either way it is a word of the same chakra.
  voice.pairsOfGraphemePhonemes = {{"yum(2)", "Y AA M"}};
  voice.log = voiceLog;

  SceneObject& progress = w.createObject("Progress");
  auto& progressText = progress.addComponent<engine::Text>();
  progressText.setAlignment(engine::TextAnchor::UpperCenter);
  progressText.setFontSize(24);

  SceneObject& levelObject = w.createObject("Chakra Level");
  auto& level = levelObject.addComponent<lvl>();
  level.stack = markers;
  level.GVC = voice;
  level.T = progressText;
  auto& reporter = levelObject.addComponent<ChakraReporter>();
  reporter.level = level;

  voice.RecognitionResult.addListener([target = Ref<lvl>(level)](const std::string& word) {
    if (lvl* l = target.get()) l->Recognize(word);
  });
  voice.RecognitionResult.addListener(
      [target = Ref<ChakraReporter>(reporter)](const std::string& word) {
        if (ChakraReporter* r = target.get()) r->heard(word);
      });
}

}  // namespace scenes
