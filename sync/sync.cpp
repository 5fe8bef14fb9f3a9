// Start-up scaffold: the sync subsystem replaces this file with the device, the track
// store and the bindings.
#include "sync/sync.h"

void bindSyncVariable(const char*, float*) {}
void initSync() {}
void updateSyncVariables() {}
void shutdownSync() {}
