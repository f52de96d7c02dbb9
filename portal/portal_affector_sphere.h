// Tells the surface shader of a portal where a sphere is: while the object is registered in a
// portal it writes its world position and size into one vector property of that surface's
// material, late every frame. The property names form a pool of three shared by the world's
// spheres; each takes one when enabled and gives it back when disabled.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {
class MeshRenderer;
}

namespace Quendal::Luminarch {

class Portal;

class PortalAffectorSphere : public engine::Component {
 public:
  // The free property names, in the order they are handed out.
  struct Statics {
    explicit Statics(engine::World& /*world*/) {}
    std::vector<std::string> _shaderNames{"_SphereParams1", "_SphereParams2", "_SphereParams3"};
  };
  static Statics& statics(engine::World& world) { return world.service<Statics>(); }

  PortalAffectorSphere() = default;
  // The copy takes a name of its own when enabled.
  PortalAffectorSphere(const PortalAffectorSphere& other) : engine::Component(other) {}

  std::vector<engine::Ref<engine::MeshRenderer>> renderers;

  void SetIsInPortal(Quendal::Luminarch::Portal* portal);
  void ExitPortal(Quendal::Luminarch::Portal* portal);

  const std::string& shaderName() const { return _myShaderName; }
  Quendal::Luminarch::Portal* inPortal() const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;

 private:
  std::string _myShaderName = "unset";
  engine::Ref<Quendal::Luminarch::Portal> _inPortal;
};

}  // namespace Quendal::Luminarch
