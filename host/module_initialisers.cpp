#include "host/module_initialisers.h"

#include "passes/text_overlay.h"
#include "view/camera.h"

// Slots left empty belong to scene modules that need no work before the main routine.
ModuleInitialiser moduleInitialisers[kModuleInitialiserSlots] = {
    nullptr,          // the first slot is always empty
    buildCameraKeys,  // the camera keyframe table
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    measureShowTexts,  // the title and credit line lengths
};

void runModuleInitialisers() {
    for (ModuleInitialiser initialiser : moduleInitialisers)
        if (initialiser) initialiser();
}
