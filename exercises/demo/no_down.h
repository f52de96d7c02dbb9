// A marker component without behaviour of its own.
#pragma once

#include "engine/core/component.h"

class NoDown : public engine::Component {};
