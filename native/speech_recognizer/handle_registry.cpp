/*
 * Hands out counter values cast to pointers and finds their slots in a map under the registry's
 * lock, so a handle is only ever compared, not dereferenced.
 */
#include "native/speech_recognizer/handle_registry.h"

namespace native {
namespace {

uintptr_t idOf(void* handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

HandleRegistry& HandleRegistry::instance() {
  static HandleRegistry* registry = new HandleRegistry();
  return *registry;
}

void* HandleRegistry::create() {
  // Built before the lock is taken, so constructing a recognizer does not hold up lookups of other
  // handles.
  auto slot = std::make_shared<Slot>(decoderLog_);
  const std::lock_guard lock(mutex_);
  // Counting starts at 1, so no slot has the null handle that find() turns away.
  const uintptr_t id = nextId_++;
  slots_.emplace(id, std::move(slot));
  return reinterpret_cast<void*>(id);
}

std::shared_ptr<HandleRegistry::Slot> HandleRegistry::find(void* handle) const {
  if (!handle) return nullptr;
  const std::lock_guard lock(mutex_);
  const auto found = slots_.find(idOf(handle));
  return found == slots_.end() ? nullptr : found->second;
}

void HandleRegistry::dispose(void* handle) {
  // Declared ahead of both locks: the slot's mutex is released before this reference goes and can
  // destroy it.
  std::shared_ptr<Slot> slot;
  {
    const std::lock_guard lock(mutex_);
    const auto found = slots_.find(idOf(handle));
    if (found == slots_.end()) return;
    slot = std::move(found->second);
    slots_.erase(found);
    printing_.erase(idOf(handle));
    // Printing stays on while another handle still wants it.
    updateDecoderPrinting();
  }
  // Waits for a call still running on it, then frees the decoder outside the registry lock.
  const std::lock_guard slotLock(slot->mutex);
}

void HandleRegistry::setPrintLog(void* handle, bool enabled) {
  const std::lock_guard lock(mutex_);
  if (slots_.find(idOf(handle)) == slots_.end()) return;
  if (enabled) {
    printing_.insert(idOf(handle));
  } else {
    printing_.erase(idOf(handle));
  }
  updateDecoderPrinting();
}

void HandleRegistry::updateDecoderPrinting() { decoderLog_.setPrinting(!printing_.empty()); }

}  // namespace native
