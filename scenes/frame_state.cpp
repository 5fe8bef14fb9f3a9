/*
 * Defines the single shared frame state, zero-initialised at start-up.
 */
#include "scenes/frame_state.h"

FrameState frameState = {};
