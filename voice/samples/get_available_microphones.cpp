/*
 * Replaces the options of a dropdown with the microphone names, clearing first so that option
 * positions match positions in the device list.
 */
#include "voice/samples/get_available_microphones.h"

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "engine/ui/dropdown.h"

namespace voice {

void GetAvailableMicrophones::start() {
  const std::vector<std::string>& names = world().service<engine::Microphone>().devices();
  auto* dropdown = getComponent<engine::Dropdown>();
  if (dropdown == nullptr) return;
  dropdown->clearOptions();
  dropdown->addOptions(names);
}

}  // namespace voice
