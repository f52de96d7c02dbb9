// The start-up component: silences the engine log and starts the headset runtime by hand when
// it is created; stops the runtime again when it is destroyed (the log stays off).
#pragma once

#include "engine/core/component.h"

class DisableLogs : public engine::Component {
 protected:
  void awake() override;
  void onDestroy() override;
};
