// Fuzzes track loading and evaluation: the input is the contents of one track file.
// Checks that the loader keeps at most the keys the bytes hold and that evaluation at
// any row stays inside the keys (the sanitizers catch reads outside the entry).
#include "sync/track.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

const unsigned char* lookUpFuzzInput(const char* name, int* sizeOut) {
    *sizeOut = int(g_size);
    return g_data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    g_data = data;
    g_size = size;
    SyncDevice* device = createSyncDevice("sync", lookUpFuzzInput);
    const SyncTrack* track = getTrack(device, "fuzz");
    const int32_t maxKeys = size < 4 ? 0 : int32_t((size - 4) / 9);
    if (!track || track->keyCount < 0 || track->keyCount > maxKeys) __builtin_trap();

    static const double kRows[] = {-1e300, -8.0, -0.5, 0.0, 0.5, 464.0, 2599.9, 1e300, NAN, INFINITY, -INFINITY};
    for (double row : kRows) getTrackValue(track, row);
    for (int32_t k = 0; k < track->keyCount; ++k) {
        getTrackValue(track, double(track->keys[k].row));
        getTrackValue(track, double(track->keys[k].row) + 0.5);
        getTrackValue(track, double(track->keys[k].row) - 0.5);
    }
    destroySyncDevice(device);
    return 0;
}
