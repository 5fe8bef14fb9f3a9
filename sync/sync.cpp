/*
 * Keeps one global sync device and a set of float variables bound to its tracks. Initialization
 * creates the device, binding finds or loads a track by name, and each update turns song seconds
 * into a row and writes every bound float from its track. Binding needs a live device, so the
 * order is initialization, bindings, updates, then shutdown.
 */
#include "sync/sync.h"

#include "resources/embedded.h"
#include "runtime/console.h"

// Updates write the bound variables only while this is exactly 1.
int syncPlaybackFlag = 0;

namespace {

// The bindings: parallel arrays used in binding order, never removed while the device lives.
struct SyncBindings {
    SyncDevice* device;
    SyncTrack* tracks[kMaxSyncBindings];
    float* variables[kMaxSyncBindings];
    int count;
};

SyncBindings g_sync;

}  // namespace

void initSyncFrom(FileLookup source) {
    g_sync.device = createSyncDevice("sync", source);
    g_sync.count = 0;
    if (!g_sync.device) fatalError("out of memory?");
}

void initSync() { initSyncFrom(findEmbeddedFile); }

void bindSyncVariable(const char* name, float* variable) {
    if (!g_sync.device) {
        printMessage("bindSyncVariable: no sync device for %s", name);
        return;
    }
    // A refused binding leaves the variable at whatever value it already had.
    if (g_sync.count == kMaxSyncBindings) {
        printMessage("bindSyncVariable: more than %d bindings, %s is not bound", kMaxSyncBindings, name);
        return;
    }
    SyncTrack* track = getTrack(g_sync.device, name);
    if (!track) fatalError("out of memory?");
    g_sync.tracks[g_sync.count] = track;
    g_sync.variables[g_sync.count] = variable;
    ++g_sync.count;
}

void bindSyncVariables(const SyncBinding* table, int count) {
    for (int i = 0; i < count; ++i) {
        *table[i].variable = table[i].start;
        bindSyncVariable(table[i].track, table[i].variable);
    }
}

void updateSyncVariables(double songSeconds) {
    // At 8 rows per second, 2.5 seconds gives row 20.0, and the fraction is passed on to the track
    // evaluation.
    const double row = songSeconds * kSyncRowsPerSecond;
    if (syncPlaybackFlag != 1) return;
    for (int i = 0; i < g_sync.count; ++i) *g_sync.variables[i] = float(getTrackValue(g_sync.tracks[i], row));
}

void shutdownSync() {
    destroySyncDevice(g_sync.device);
    g_sync.device = nullptr;
    g_sync.count = 0;
}

SyncDevice* syncDevice() { return g_sync.device; }

int syncBindingCount() { return g_sync.count; }
