#include "engine/core/object.h"

namespace engine {

namespace detail {

std::shared_ptr<Anchor> CloneContext::lookup(const std::shared_ptr<Anchor>& from) const {
  auto it = remap.find(from.get());
  return it == remap.end() ? from : it->second;
}

CloneContext*& activeCloneContext() {
  thread_local CloneContext* context = nullptr;
  return context;
}

}  // namespace detail

Object::Object() : anchor_(std::make_shared<detail::Anchor>()) { anchor_->object = this; }

Object::Object(const Object& other)
    : name_(other.name_), hideFlags_(other.hideFlags_), world_(other.world_) {
  // Inside Instantiate the copy's anchor already exists, so references copied before this
  // object was built can point at it.
  auto* ctx = detail::activeCloneContext();
  anchor_ = ctx ? ctx->lookup(other.anchor_) : nullptr;
  if (!anchor_ || anchor_ == other.anchor_) anchor_ = std::make_shared<detail::Anchor>();
  anchor_->object = this;
}

Object::~Object() {
  if (anchor_ && anchor_->object == this) anchor_->object = nullptr;
}

}  // namespace engine
