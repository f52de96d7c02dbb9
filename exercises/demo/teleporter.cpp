/*
 * Entering and leaving only change an object's layer; the transfer happens in the stay callback,
 * once the object's position is behind this volume's local z = 0.
 */
#include "exercises/demo/teleporter.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"

using engine::Quaternion;
using engine::Vector3;

void Teleporter::onTriggerEnter(engine::Collider& other) {
  other.sceneObject().setLayer(kInsideLayer);
}

void Teleporter::onTriggerExit(engine::Collider& other) {
  // Leaving sets this layer whatever layer the object had before it entered.
  other.sceneObject().setLayer(kOutsideLayer);
}

void Teleporter::onTriggerStay(engine::Collider& other) {
  engine::Transform& t = other.transform();
  const Vector3 v = transform().worldToLocalMatrix().multiplyPoint(t.position());
  if (v.z >= 0.0f) return;
  const engine::Transform& partner = Other->transform();
  const Quaternion halfTurn = Quaternion::angleAxis(180, Vector3::up());
  // Negating z lands the object in front of the partner, so the partner does not send it straight
  // back: (1, 0, −0.1) arrives at (−1, 0, 0.1).
  const Vector3 position = partner.localToWorldMatrix().multiplyPoint({-v.x, v.y, -v.z});
  const Quaternion rotation =
      partner.rotation() * Quaternion::inverse(transform().rotation() * halfTurn) * t.rotation();
  t.setPositionAndRotation(position, rotation);
}
