// Start-up scaffold: the sync subsystem replaces this file with the device, the track
// store and the bindings.
#include "sync/sync.h"

void initSync() {}
void updateSyncVariables() {}
void shutdownSync() {}
