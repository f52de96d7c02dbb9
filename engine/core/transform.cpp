/*
 * Stores position, rotation and scale relative to a parent and derives the world matrix and
 * rotation from them on demand. Setters write the local values and mark the transform and its
 * descendants dirty; world reads go through refresh() first, and recompute() pulls from the
 * parent, which brings itself up to date the same way. World setters convert into the parent's
 * space and store local values. Detached children leave null gaps in the child list, which are
 * closed later, so code walking the raw list must expect nulls.
 */
#include "engine/core/transform.h"

#include "engine/core/world.h"

namespace engine {

// Copies the local values alone: the parent and child links and the cached world values are not
// taken over from the source.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

void Transform::markDirty() {
  // Invariant: below a dirty transform every transform is dirty, so the walk stops early.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) {
    if (c != nullptr) c->markDirty();
  }
}

// Reading the parent through its getters updates the ancestors first, so a clean transform never
// sits below a dirty one.
void Transform::recompute() const {
  Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    worldMatrix_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = parent_->rotation() * localRotation_;
  } else {
    worldMatrix_ = local;
    worldRotation_ = localRotation_;
  }
  // Tells worldToLocalMatrix() that its cached inverse is out of date.
  ++worldVersion_;
  dirty_ = false;
}

void Transform::setLocalPosition(const Vector3& p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(const Quaternion& r) {
  // rotate() multiplies onto the stored value, so normalizing here keeps rounding errors from
  // building up over many calls.
  localRotation_ = r.normalized();
  markDirty();
}
void Transform::setLocalScale(const Vector3& s) {
  localScale_ = s;
  markDirty();
}

Vector3 Transform::position() const {
  refresh();
  return {worldMatrix_(0, 3), worldMatrix_(1, 3), worldMatrix_(2, 3)};
}

Quaternion Transform::rotation() const {
  refresh();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  // The diagonal of the world matrix with the world rotation taken out: exact without skew.
  refresh();
  // Keeps the sign of a mirrored axis, which column lengths would lose: a root with local scale
  // (-2, 1, 1) reads back as (-2, 1, 1).
  Matrix4x4 unrotated = Matrix4x4::rotate(Quaternion::inverse(worldRotation_)) * worldMatrix_;
  return {unrotated(0, 0), unrotated(1, 1), unrotated(2, 2)};
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  refresh();
  return worldMatrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  refresh();
  // The inverse is worked out on request and reused until the next recompute, so transforms that
  // nobody converts into never pay for it.
  if (inverseVersion_ != worldVersion_) {
    inverseMatrix_ = worldMatrix_.inverse();
    inverseVersion_ = worldVersion_;
  }
  return inverseMatrix_;
}

void Transform::setPosition(const Vector3& p) {
  // With an unrotated parent at (10, 0, 0) scaled by 2, world (14, 0, 0) is stored as local (2, 0,
  // 0).
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quaternion& r) {
  setLocalRotation(parent_ ? Quaternion::inverse(parent_->rotation()) * r : r);
}

// Writes both values directly so that the subtree is walked once instead of twice; the rotation
// therefore has to be normalized here.
void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& r) {
  if (parent_) {
    localPosition_ = parent_->inverseTransformPoint(p);
    localRotation_ = (Quaternion::inverse(parent_->rotation()) * r).normalized();
  } else {
    localPosition_ = p;
    localRotation_ = r.normalized();
  }
  markDirty();
}

Vector3 Transform::transformPoint(const Vector3& p) const {
  return localToWorldMatrix().multiplyPoint3x4(p);
}
Vector3 Transform::inverseTransformPoint(const Vector3& p) const {
  return worldToLocalMatrix().multiplyPoint3x4(p);
}
// Directions use the rotation alone and keep their length, while the vector variants go through
// the matrix and pick up scale.
Vector3 Transform::transformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::inverseTransformDirection(const Vector3& d) const {
  return Quaternion::inverse(rotation()) * d;
}
Vector3 Transform::transformVector(const Vector3& v) const {
  return localToWorldMatrix().multiplyVector(v);
}
Vector3 Transform::inverseTransformVector(const Vector3& v) const {
  return worldToLocalMatrix().multiplyVector(v);
}

void Transform::translate(const Vector3& delta, Space space) {
  // A Self delta is turned but not scaled: (0, 0, 1) on an object scaled by 3 still moves it one
  // world unit.
  setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quaternion::euler(eulers);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; multiplying on the left, as
    // below, turns about the world's.
    setLocalRotation(localRotation_ * q);
  } else {
    setRotation(q * rotation());
  }
}

void Transform::rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * Quaternion::angleAxis(degrees, axis));
  } else {
    setRotation(Quaternion::angleAxis(degrees, axis) * rotation());
  }
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // Closer than about 0.00001 units there is no usable direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() < 1e-10f) return;
  setRotation(Quaternion::lookRotation(dir, worldUp));
}

void Transform::lookAt(const Transform& target, const Vector3& worldUp) {
  lookAt(target.position(), worldUp);
}

Transform* Transform::getChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;  // childCount closes the gaps
  return children_[static_cast<std::size_t>(index)];
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Counts a transform as a child of itself, which setParent() relies on to refuse self-parenting.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  // Slots count gaps too: in A, null, C the last child has slot 2 but sibling index 1.
  parent_->compactChildren();
  return static_cast<int>(childSlot_);
}

Transform* Transform::find(std::string_view name) const {
  for (Transform* c : children()) {
    if (c->sceneObject().name() == name) return c;
  }
  return nullptr;
}

void Transform::attachChild(Transform& child) {
  child.childSlot_ = children_.size();
  children_.push_back(&child);
  if (isRegistered()) world().hierarchyTouched();
}

void Transform::detachChild(Transform& child) {
  // A child's slot is kept right by attachChild and compactChildren, the only places that
  // place children; anything else in that slot means `child` is not ours.
  const std::size_t slot = child.childSlot_;
  if (slot >= children_.size() || children_[slot] != &child) return;
  // Nulling the entry instead of erasing it leaves the slots of the other children valid.
  children_[slot] = nullptr;
  ++childGaps_;
  if (isRegistered()) world().hierarchyTouched();
  // Gaps at the end cost nothing to drop; a list more than half gaps is closed up, so the work of
  // closing stays proportional to the removals.
  while (!children_.empty() && children_.back() == nullptr) {
    children_.pop_back();
    --childGaps_;
  }
  // Of five children, detaching slots 0, 1 and 2 in turn closes the list at the third, when 3 * 2
  // exceeds 5.
  if (childGaps_ * 2 > children_.size()) compactChildren();
}

// Keeps the order of the children and rewrites their slots. The write position never passes the
// read position, so it can work in place.
void Transform::compactChildren() const {
  if (childGaps_ == 0) return;
  std::size_t kept = 0;
  for (Transform* c : children_) {
    if (c == nullptr) continue;
    c->childSlot_ = kept;
    children_[kept++] = c;
  }
  children_.resize(kept);
  childGaps_ = 0;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  // The world values are read before relinking, while the old parent still defines them.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  if (parent_) parent_->detachChild(*this);
  parent_ = parent;
  if (parent_) parent_->attachChild(*this);

  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->inverseTransformPoint(worldPos);
      localRotation_ = (Quaternion::inverse(parent_->rotation()) * worldRot).normalized();
      Vector3 ps = parent_->lossyScale();
      // A parent scale of 0 on an axis cannot be divided out, so the local scale becomes 0 there;
      // otherwise world 6 under parent 2 gives local 3.
      auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
      localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  dirty_ = false;  // force the walk: the invariant may not hold under the new parent
  markDirty();
  if (sceneObject().isRegistered()) world().hierarchyChanged(*this);
}

}  // namespace engine
