// Position, rotation and scale of a scene object relative to its parent, with the derived world
// values. Forward is +z, right +x and up +y of the transform's own frame. World values are cached
// and recomputed on demand after a change anywhere above.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;
  Transform(const Transform& other);  // local pose only; the hierarchy is rebuilt by Instantiate
  ~Transform() override;

  // Local values.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void setLocalPosition(const Vector3& p);
  void setLocalRotation(const Quaternion& r);
  void setLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::euler(e)); }

  // World values.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  // Changes whenever the world values are recomputed, so whoever derives something from them
  // (world bounds) can tell when to derive it again.
  std::uint64_t worldVersion() const {
    refresh();
    return worldVersion_;
  }
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(const Vector3& p);
  void setRotation(const Quaternion& r);
  void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
  void setPositionAndRotation(const Vector3& p, const Quaternion& r);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 transformPoint(const Vector3& p) const;
  Vector3 inverseTransformPoint(const Vector3& p) const;
  Vector3 transformDirection(const Vector3& d) const;  // rotation only
  Vector3 inverseTransformDirection(const Vector3& d) const;
  Vector3 transformVector(const Vector3& v) const;  // rotation and scale
  Vector3 inverseTransformVector(const Vector3& v) const;

  void translate(const Vector3& delta, Space space = Space::Self);
  void rotate(const Vector3& eulers, Space space = Space::Self);
  void rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void lookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
  void lookAt(const Transform& target, const Vector3& worldUp = Vector3::up());

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Keeps the world pose unless told otherwise.
  void setParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const {
    compactChildren();
    return children_;
  }
  int childCount() const { return static_cast<int>(children().size()); }
  Transform* getChild(int index) const;
  Transform& root();
  bool isChildOf(const Transform& ancestor) const;
  int siblingIndex() const;
  // First direct child with that name, or none.
  Transform* find(std::string_view name) const;

 private:
  friend class World;
  void markDirty();
  void refresh() const {
    if (dirty_) recompute();
  }
  void recompute() const;
  void attachChild(Transform& child);
  // Constant time (amortised): the child's slot is emptied and the list closed up later, so
  // that destroying many children of one parent stays linear.
  void detachChild(Transform& child);
  void compactChildren() const;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  // In sibling order; null where a child left, until compactChildren closes the gaps.
  mutable std::vector<Transform*> children_;
  mutable std::size_t childGaps_ = 0;
  mutable std::size_t childSlot_ = 0;  // index in the parent's children_

  mutable bool dirty_ = true;
  mutable Matrix4x4 worldMatrix_;
  mutable Quaternion worldRotation_;
  mutable std::uint64_t worldVersion_ = 0;
  // worldToLocalMatrix, kept for the world version it was computed at (0: none yet).
  mutable Matrix4x4 inverseMatrix_;
  mutable std::uint64_t inverseVersion_ = 0;
};

}  // namespace engine
