/*
 * Looks up named properties, one list per type, and falls back to zero, false or a default
 * gradient. An unset property therefore reads like one set to that value; the has methods tell
 * them apart.
 */
#include "engine/render/visual_effect.h"

namespace engine {

VisualEffect::VisualEffect() { Component::onRenderImage(nullptr, nullptr); }

float VisualEffect::getFloat(std::string_view name) const {
  const float* v = find(floats_, name);
  return v ? *v : 0.0f;
}
int VisualEffect::getInt(std::string_view name) const {
  const int* v = find(ints_, name);
  return v ? *v : 0;
}
bool VisualEffect::getBool(std::string_view name) const {
  const bool* v = find(bools_, name);
  return v ? *v : false;
}
Vector2 VisualEffect::getVector2(std::string_view name) const {
  const Vector2* v = find(vector2s_, name);
  return v ? *v : Vector2::zero();
}
Vector3 VisualEffect::getVector3(std::string_view name) const {
  const Vector3* v = find(vector3s_, name);
  return v ? *v : Vector3::zero();
}
const Gradient& VisualEffect::getGradient(std::string_view name) const {
  // Static, so the returned reference outlives the call. A reference to a stored gradient can
  // dangle once setGradient() adds another name.
  static const Gradient kDefault;
  const Gradient* v = find(gradients_, name);
  return v ? *v : kDefault;
}

}  // namespace engine
