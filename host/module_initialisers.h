// module_initialisers.h: the static initialisers run before the main routine.
// Nine slots, of which two do work: the camera keyframe table and the lengths of the
// overlay texts. The others (the first among them) stay empty and are skipped: the bomber
// formation offsets need no start-up work, being a const table (scenes/bomber_layout.h).
#pragma once

using ModuleInitialiser = void (*)();
constexpr int kModuleInitialiserSlots = 9;
extern ModuleInitialiser moduleInitialisers[kModuleInitialiserSlots];

void runModuleInitialisers();
