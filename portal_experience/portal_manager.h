// The portal controller: runs one portal visit. While the portal is closed each hand's laser
// follows its pinch and the portal surface grows with the energy volume; at volume 1 the portal
// opens and the chakra sequence runs; afterwards the lasers shrink the portal again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/components_in_children.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine
namespace xr {
class Hand;
}
namespace Quendal::Luminarch {
class PortalSurface;
}
class ChakraControl;
class orbController;
class LaserStart;

class PortalManager : public engine::Component {
 public:
  enum class shieldPhase : std::int32_t { none = 0, top = 1, side = 2, bottom = 3 };

  // The energy volume and the visit's two flags, shared with the beams; one set per world, which
  // outlives scene loads. Only a new controller resets them.
  struct Statics {
    explicit Statics(engine::World& /*world*/) {}

    float _volume = 0;
    bool portal_opened = false;
    bool readyToClose = false;
  };

  static Statics& statics(engine::World& world) { return world.service<Statics>(); }
  Statics& statics() const { return statics(world()); }

  engine::Ref<engine::Transform> Camera;
  float volume = 0;
  int number = 0;
  engine::Ref<engine::SceneObject> Prefab;
  engine::Ref<orbController> current;
  engine::Ref<engine::Transform> left;
  engine::Ref<engine::Transform> right;
  bool pumpIt = false;
  bool coherent = false;
  float altimeterShift = 0;
  float avarageHeight = 0;
  float distance = 0;
  engine::Ref<Quendal::Luminarch::PortalSurface> PS;
  shieldPhase phase = shieldPhase::none;
  engine::Ref<engine::AudioSource> AS;
  float previousHeight = 0;
  bool autoPumpIt = false;
  bool cardBoard = false;
  engine::Ref<xr::Hand> LeftHand;
  engine::Ref<xr::Hand> RightHand;
  engine::Ref<engine::SceneObject> Comets;
  std::vector<engine::Ref<ChakraControl>> Chakras;
  engine::Ref<engine::AudioClip> endClip;
  bool chakrasActivated = false;
  engine::Ref<engine::Transform> infinity;
  engine::Ref<engine::Transform> lookforward;
  engine::Ref<engine::SceneObject> alien;
  engine::Ref<engine::SceneObject> PumpAim;

  // The chakra sequence, started by the controller itself when the portal opens.
  engine::Sequence chakrasPump();

 protected:
  void awake() override;
  void update() override;

 private:
  LaserStart* launcherOf(const engine::Ref<xr::Hand>& hand);
  static bool pinching(const engine::Ref<xr::Hand>& hand);
  void sizeSurface(float v);

  engine::ComponentsInChildren<LaserStart> leftLaunchers_, rightLaunchers_;
};
