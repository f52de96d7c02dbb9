// Palming: the user holds both palms over the eyes. While a ray from each palm hits the target
// layer and the palms are close to the head and to each other, a sound plays and the hand meshes
// fade in; after six seconds of unbroken palming the first scene of the build list is loaded.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/layers.h"

namespace engine {
class AudioSource;
class Mesh;
class SkinnedMeshRenderer;
class UiText;
}  // namespace engine

class Palming : public engine::Component {
 public:
  bool left = false;
  engine::Ref<engine::Transform> L;
  engine::Ref<engine::Transform> R;
  engine::Ref<engine::SkinnedMeshRenderer> Lr;
  engine::Ref<engine::SkinnedMeshRenderer> Rr;
  engine::LayerMask LM = 0;
  engine::Ref<engine::AudioSource> AS;
  bool hideMR = false;
  engine::Ref<engine::Mesh> handMeshR;
  engine::Ref<engine::Mesh> handMeshL;
  bool watch = false;
  bool closer = false;
  float timeWatch = 0;
  bool prevWatch = false;
  float dist0 = 0;
  float dist1 = 0;
  float dist2 = 0;
  engine::Ref<engine::UiText> T;

  // The read-out: the two flags as True or False, then the three distances to one decimal.
  static std::string readout(bool watch, bool closer, float dist0, float dist1, float dist2);

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  void setOpacity(float opacity);
};
