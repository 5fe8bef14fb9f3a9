/*
 * The single shared record, zero-initialised as a namespace-scope object.
 */
#include "view/frame_state.h"

FrameState frameState = {};
