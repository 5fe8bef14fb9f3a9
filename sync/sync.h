// sync.h: sync variables bound to tracks and updated every frame from the music clock.
//
// Modules own their animated floats and bind them by track name during start-up; every
// frame the update turns the playback time into a fractional row (8 rows per second) and
// writes each bound variable from its track (track.h). Nothing is written back.
//
//   initSync()                  the device "sync" over the embedded table: track "x" is
//                               the entry "sync_x.track". Fatal "out of memory?" on failure.
//   initSyncFrom(source)        the same over another lookup of findEmbeddedFile's shape.
//   bindSyncVariable(name, &v)  binds v to the track of that name, loading the track on
//                               its first binding; v keeps its value until the first
//                               update. Several bindings may share a track. At most 96
//                               bindings; one beyond that is refused with a message.
//   bindSyncVariables(table, count)  for each row {track, &variable, start} in order: sets
//                               the variable to its start value and binds it. The one way
//                               modules bind their variables; the count may be left out
//                               when the table is an array.
//   updateSyncVariables()       updateSyncVariablesAt(songPositionSeconds()).
//   updateSyncVariablesAt(s)    row = s * 8; while syncPlaybackFlag (show_main.h) is 1,
//                               writes every bound variable from its track at that row,
//                               in binding order. Allocation-free.
//   shutdownSync()              destroys the device and its tracks and drops the bindings,
//                               so a later update writes nothing.
//   syncDevice()                the device; null before initSync and after shutdownSync.
//   syncBindingCount()          the number of bindings made.
#pragma once
#include "sync/track.h"

constexpr double kSyncRowsPerSecond = 8.0;
constexpr int kMaxSyncBindings = 96;

void initSync();
void initSyncFrom(FileLookup source);
void bindSyncVariable(const char* name, float* variable);

struct SyncBinding {
    const char* track;
    float* variable;
    float start;  // the value until the first update
};

void bindSyncVariables(const SyncBinding* table, int count);
template <int N>
void bindSyncVariables(const SyncBinding (&table)[N]) {
    bindSyncVariables(table, N);
}
void updateSyncVariables();
void updateSyncVariablesAt(double seconds);
void shutdownSync();
SyncDevice* syncDevice();
int syncBindingCount();
