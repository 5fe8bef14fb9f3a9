#include "frame/module_initialisers.h"

#include "passes/text_overlay.h"

// Slots left empty belong to scene modules that need no work before the main routine.
ModuleInitialiser moduleInitialisers[kModuleInitialiserSlots] = {
    nullptr,  // the first slot is always empty
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    measureShowTexts,  // the title and credit line lengths
};

void runModuleInitialisers() {
    for (ModuleInitialiser initialiser : moduleInitialisers)
        if (initialiser) initialiser();
}
