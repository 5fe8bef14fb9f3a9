#include "frame/module_initialisers.h"

ModuleInitialiser moduleInitialisers[kModuleInitialiserSlots] = {};

void runModuleInitialisers() {
    for (ModuleInitialiser initialiser : moduleInitialisers)
        if (initialiser) initialiser();
}
