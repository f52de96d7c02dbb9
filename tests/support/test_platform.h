// The platform tests build their worlds on: no sound devices, no GPU, and the build's staged
// data root (rooms/, users/, StreamingAssets/).
#pragma once

#include "engine/core/platform.h"

namespace test_support {

engine::Platform testPlatform();

}  // namespace test_support
