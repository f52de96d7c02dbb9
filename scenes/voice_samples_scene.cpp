/*
 * Assembles the voice sample: the microphone source, light, sky and camera, then the cube, the
 * voice component, the dropdown panel and the reporter. Objects are made before whatever refers to
 * them, so the grammar can read its phrases from the controller and the reporter can be given its
 * three references. A recognized phrase goes through one event with two listeners: the controller
 * picks a direction, then the reporter reads it back. The voice component is left with Enable
 * false, and the reporter starts it listening.
 */
#include "scenes/voice_samples_scene.h"

#include <string>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "scenes/headset_start.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/voice_samples_reporter.h"
#include "voice/log.h"
#include "voice/parlomir.h"
#include "voice/samples/controller.h"
#include "voice/samples/get_available_microphones.h"
#include "xr/head_pose_driver.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {

// The controller's five phrases, as the recognizer's one grammar; no keyword, so every phrase
// heard is delivered.
voice::GrammarFileStruct commandGrammar(const voice::Controller& c) {
  // The phrases are read from the controller's fields instead of being written out again, so the
  // grammar and the controller share one wording.
  return {"commands",
          {c.CmdRotateUp, c.CmdRotateDown, c.CmdRotateToTheLeft, c.CmdRotateToTheRight, c.CmdStop}};
}

// Creates a child of the given parent and returns its rectangle; callers go through sceneObject()
// to add the image or text to the same object.
engine::RectTransform& element(World& w, const std::string& name, engine::Transform& parent,
                               Vector2 position, Vector2 size) {
  auto& r = w.createObject(name, &parent).addComponent<engine::RectTransform>();
  r.setAnchoredPosition(position);
  r.setSizeDelta(size);
  return r;
}

// A panel below the cube: a title and the dropdown with its caption.
engine::Dropdown& makeMicrophonePanel(World& w) {
  SceneObject& panel = w.createObject("Microphones");
  panel.transform().setPosition({0, 1.2f, 1.4f});
  // The sizes below are in panel units: at 0.0025, 400 by 110 becomes 1.0 by 0.275 in the world.
  // With a centred pivot at y 1.2 the top edge is near 1.34, under the cube.
  panel.transform().setLocalScale(Vector3::one() * 0.0025f);
  panel.addComponent<engine::RectTransform>().setSizeDelta({400, 110});
  panel.addComponent<engine::Canvas>().setRenderMode(engine::RenderMode::WorldSpace);
  element(w, "Background", panel.transform(), {0, 0}, {400, 110})
      .sceneObject()
      .addComponent<engine::UiImage>()
      .setColor({0.1f, 0.12f, 0.16f, 0.85f});
  // Measured from the centre of a panel 110 high, the title covers 10 to 50 and the dropdown -42
  // to 2, leaving a gap of 8 between them.
  auto& title = element(w, "Title", panel.transform(), {0, 30}, {380, 40})
                    .sceneObject()
                    .addComponent<engine::UiText>();
  title.setText("Microphone");
  title.setFontSize(26);
  title.setAlignment(engine::TextAnchor::MiddleCenter);

  SceneObject& box = element(w, "Dropdown", panel.transform(), {0, -20}, {380, 44}).sceneObject();
  box.addComponent<engine::UiImage>().setColor({0.25f, 0.28f, 0.34f, 1});
  auto& caption = element(w, "Label", box.transform(), {0, 0}, {370, 40})
                      .sceneObject()
                      .addComponent<engine::UiText>();
  caption.setFontSize(20);
  caption.setAlignment(engine::TextAnchor::MiddleCenter);
  auto& dropdown = box.addComponent<engine::Dropdown>();
  dropdown.setCaptionText(caption);
  box.addComponent<voice::GetAvailableMicrophones>();
  return dropdown;
}

}  // namespace

void buildVoiceSamplesScene(World& w) {
  // Without sound devices the speech comes from the data folder (--mic replaces it afterwards).
  if (w.platform().audio == engine::AudioBackend::Null && !w.platform().dataPath.empty()) {
    // An empty dataPath is excluded above because the joined name would become
    // "/speech/voice_samples.wav", a path from the file system's root.
    w.service<engine::Microphone>().useFileMicrophone(w.platform().dataPath + "/" +
                                                      kVoiceSamplesSpeech);
  }

  w.createObject("StartUp").addComponent<HeadsetStartUp>();
  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(40, -35, 0));
  w.service<engine::RenderSettings>().setSkybox(
      makeMaterial(w, "Mindful/Skybox", Color::white(), "Sky"));

  SceneObject& head = w.createObject("Main Camera");
  head.setTag("MainCamera");
  head.addComponent<engine::Camera>().setNearClipPlane(0.05f);
  head.addComponent<xr::HeadPoseDriver>();

  // The cube, with a knob on the face towards the user so its turning shows.
  engine::Mesh& cubeMesh = engine::createCubeMesh(w);
  SceneObject& cube = makeShape(w, "Voice Cube", nullptr, cubeMesh,
                                makeMaterial(w, "Mindful/Lit", {0.3f, 0.65f, 0.95f, 1}, "Cube"));
  cube.transform().setPosition({0, 1.7f, 1.6f});
  cube.transform().setLocalScale(Vector3::one() * 0.4f);
  SceneObject& knob = makeShape(w, "Knob", &cube.transform(), cubeMesh,
                                makeMaterial(w, "Mindful/Lit", {1, 0.55f, 0.15f, 1}, "Knob"));
  // Local values are scaled by the cube's 0.4: the knob sits 0.22 nearer the user and 0.12 above
  // the cube's centre, and is 0.12 wide. With a cube mesh of side 1 the face is at 0.2, so the
  // knob stands out by 0.08.
  knob.transform().setLocalPosition({0, 0.3f, -0.55f});
  knob.transform().setLocalScale(Vector3::one() * 0.3f);
  auto& controller = cube.addComponent<voice::Controller>();

  SceneObject& logObject = w.createObject("Voice Log");
  auto& logText = logObject.addComponent<engine::Text>();
  logText.setFontSize(12);
  auto& voiceLog = logObject.addComponent<voice::Log>();

  SceneObject& voiceObject = w.createObject("Voice");
  auto& voice = voiceObject.addComponent<voice::Parlomir>();
  voice.Enable = false;
  voice.lang = voice::Parlomir::language::en_US;
  voice.grammarStructs = {commandGrammar(controller)};
  voice.log = voiceLog;

  engine::Dropdown& microphones = makeMicrophonePanel(w);

  auto& reporter = w.createObject("Voice Samples Reporter").addComponent<VoiceSamplesReporter>();
  reporter.controller = controller;
  reporter.voice = voice;
  reporter.microphones = microphones;

  // Has to be bound before the reporter's listener: in the other order heard() would report a
  // phrase with the direction chosen by the one before it.
  voice.RecognitionResult.addListener(
      [target = Ref<voice::Controller>(controller)](const std::string& phrase) {
        // The target is looked up anew for each phrase, and a null result means the phrase is
        // skipped; the reporter's listener works the same way.
        if (voice::Controller* c = target.get()) c->onReceiveRecognitionResult(phrase);
      });
  voice.RecognitionResult.addListener(
      [target = Ref<VoiceSamplesReporter>(reporter)](const std::string& phrase) {
        if (VoiceSamplesReporter* r = target.get()) r->heard(phrase);
      });

  loadDefaultUser(w, "voice_samples.json");
  w.service<RunReport>().naturalSeconds = 15;
}

}  // namespace scenes
