/*
 * Gives a copy its source's listeners but a fresh hover count, and requests the Pointer service on
 * waking.
 */
#include "engine/ui/pointer_events.h"

#include "engine/core/world.h"
#include "engine/ui/pointer.h"

namespace engine {

PointerEvents::PointerEvents(const PointerEvents& other)
    : Component(other), onEnter(other.onEnter), onExit(other.onExit), onClick(other.onClick) {}

void PointerEvents::awake() { world().service<Pointer>(); }

}  // namespace engine
