// track.h: the track store. Named tracks of keys on a grid of rows (eight rows per second
// of music), read from memory files over a lookup such as findEmbeddedFile, and evaluated
// at fractional rows.
//
// Track file, little-endian: int32 key count N, then N records of 9 bytes each
// (int32 row, float32 value, int8 interpolation type), ascending by row.
//
//   createSyncDevice(baseName, source)  a device whose track "x" is read from the file
//                               "<baseName>_<encoded x>.track" found through source;
//                               null when memory runs out.
//   destroySyncDevice(device)   releases every track, the track array, the base name and
//                               the device (null is fine).
//   getTrack(device, name)      the track of that name, created and loaded on first
//                               request; the same name always gives the same track. A
//                               missing, short or hostile file gives a track with the keys
//                               that were completely present (possibly none).
//   getTrackValue(track, row)   the value at a fractional row: the first key's value before
//                               it, the last key's value from it on, 0 without keys.
//                               Allocation-free.
//   setTrackKey(track, key)     puts key on its row: replaces the key standing there or
//                               inserts it in row order. False when memory runs out.
//   deleteTrackKey(track, row)  removes the key on that row; false when there is none.
//   replaceTrackKeys(track, keys, count)  the track's keys become a copy of `keys` (rows
//                               rising); false when memory runs out, the old keys kept.
//                               The three edits serve the director; the show never edits.
//   firstChangedRow(before, beforeCount, after, afterCount)  the first row from which the
//                               keys `after` can give other values than `before`: the row
//                               of the key before the first that differs, 0 when the
//                               first key differs; -1 when the keys are the same.
//   encodeTrackName(text)       letters, digits, '.' and '_' kept, any other byte as "-XX"
//                               (upper-case hex), at most 259 characters. Returns a static
//                               buffer that the next call overwrites.
//   trackFileName(device, name) "<baseName>_<encoded name>.track", at most 259 characters,
//                               in a static buffer that the next call overwrites.
//
// Main thread only: the two static buffers make encoding and loading non-reentrant.
#pragma once
#include <cstddef>
#include <cstdint>

enum TrackKeyType : int32_t { kKeyStep = 0, kKeyLinear = 1, kKeySmooth = 2, kKeyRamp = 3 };

constexpr int kTrackFileHeaderBytes = 4;
constexpr int kTrackFileKeyBytes = 9;
constexpr int kTrackPathCapacity = 260;  // characters plus the terminator

struct TrackKey {
    int32_t row;
    float value;
    int32_t type;  // a TrackKeyType; other values evaluate to 0
};

struct SyncTrack {
    char* name;  // as the caller passed it, not encoded
    TrackKey* keys;
    int32_t keyCount;
};

// The shape of findEmbeddedFile: contents and size of a named entry, or null and 0.
using FileLookup = const unsigned char* (*)(const char* name, int* sizeOut);

// Memory-file operations over the device's lookup. read copies at most what is left of
// the entry and returns the number of bytes it copied.
struct SyncFileOps {
    void* (*open)(const char* path, const char* mode);
    size_t (*read)(void* buffer, size_t size, size_t count, void* handle);
    void (*close)(void* handle);
};

struct SyncDevice {
    char* baseName;  // encoded
    SyncTrack** tracks;
    int32_t trackCount;
    SyncFileOps io;
};

SyncDevice* createSyncDevice(const char* baseName, FileLookup source);
void destroySyncDevice(SyncDevice* device);
SyncTrack* getTrack(SyncDevice* device, const char* name);
double getTrackValue(const SyncTrack* track, double row);
bool setTrackKey(SyncTrack* track, const TrackKey& key);
bool deleteTrackKey(SyncTrack* track, int32_t row);
bool replaceTrackKeys(SyncTrack* track, const TrackKey* keys, int32_t count);
int32_t firstChangedRow(const TrackKey* before, int32_t beforeCount, const TrackKey* after, int32_t afterCount);
const char* encodeTrackName(const char* text);
const char* trackFileName(const SyncDevice* device, const char* trackName);
