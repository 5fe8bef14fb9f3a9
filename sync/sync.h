// sync.h: sync variables bound to tracks and updated every frame from the music clock.
//
//   bindSyncVariable(name, &v)  binds a float to the track of that name (start-up only).
//   initSync()             creates the sync device (fatal "out of memory?" on failure).
//   updateSyncVariables()  writes every bound variable for the current playback row.
//   shutdownSync()         destroys the device and its tracks.
#pragma once

void bindSyncVariable(const char* name, float* variable);
void initSync();
void updateSyncVariables();
void shutdownSync();
