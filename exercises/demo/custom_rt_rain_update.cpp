/*
 * Fills the texture in awake, before any update pass reads it; an empty reference skips both
 * steps.
 */
#include "exercises/demo/custom_rt_rain_update.h"

void CustomRTRainUpdate::awake() {
  if (engine::CustomRenderTexture* rain = RainCustomRT.get()) rain->initialize();
}

void CustomRTRainUpdate::update() {
  if (engine::CustomRenderTexture* rain = RainCustomRT.get()) rain->update(UpdateCount);
}
