/*
 * Holds the shield's autoPumpIt true between pointer enter and exit.
 */
#include "portal_experience/gaze_to_pump.h"

#include "portal_experience/shield.h"

void GazeToPump::OnPointerEnter() { Shield->autoPumpIt = true; }

void GazeToPump::OnPointerExit() { Shield->autoPumpIt = false; }
