// Reads the names of an acoustic model's context-independent phones from its model definition
// file ("mdef", text or binary), to build the phone loop that stands for speech outside the
// grammars. Filler phones (silence, noises) are left out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace native {

// Empty when the file cannot be read or is not a model definition.
std::vector<std::string> modelPhones(const std::filesystem::path& mdef);

}  // namespace native
