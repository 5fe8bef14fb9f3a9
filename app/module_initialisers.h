// module_initialisers.h: the static initialisers run before the main routine.
// Nine slots; the first is empty, the others belong to the scene modules (camera
// keyframes, bomber formation offsets, overlay text lengths). Empty slots are skipped.
#pragma once

using ModuleInitialiser = void (*)();
constexpr int kModuleInitialiserSlots = 9;
extern ModuleInitialiser moduleInitialisers[kModuleInitialiserSlots];

void runModuleInitialisers();
