/*
 * The step is along world axes, whichever way the object faces.
 */
#include "exercises/demo/translate_position.h"

#include "engine/core/transform.h"

void TranslatePosition::update() { transform().setPosition(transform().position() + direction); }
