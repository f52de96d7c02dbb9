// The desktop demo's own flat portal (unrelated to the portal renderer's portals): it shows what
// its partner's view camera sees, and each frame it places its own view camera so that it stands
// to this portal as the main camera stands to the partner, turned half about the up axis. So
// looking into one portal shows the room behind the other.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

class Portal : public engine::Component {
 public:
  engine::Ref<Portal> Other;
  // This portal's view camera, a child of its object; the partner shows its image.
  engine::Ref<engine::Camera> PortalView;

  // What this portal shows (the partner's view camera renders into it); made on the first frame.
  engine::RenderTexture* viewTexture() const;

 protected:
  void start() override;
  void update() override;

 private:
  engine::Ref<engine::RenderTexture> texture_;
};
