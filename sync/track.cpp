/*
 * Loads named tracks of keyframes from memory files and evaluates them at fractional rows, and
 * also lets callers edit a track's keys in place. A device stores an encoded base name and a small
 * set of file operations that read through a lookup function held in a shared global. The first
 * getTrack call for a name builds the file name, then reads the little-endian header and the
 * 9-byte records into a key array that grows in steps. Evaluation binary-searches the truncated
 * row and interpolates toward the next key by that key pair's type. The name and path encoders
 * return shared static buffers.
 */
#include "sync/track.h"

#include "runtime/runtime.h"

#include <climits>
#include <cstring>

namespace {

constexpr int kMaxPathLength = kTrackPathCapacity - 1;
constexpr int kFirstKeyCapacity = 64;  // keys are read into an array that doubles from here

char g_encodedName[kTrackPathCapacity];
char g_path[kTrackPathCapacity];
// Each createSyncDevice call overwrites this, so every device reads through the source passed to
// the most recent call.
FileLookup g_source = nullptr;  // the data source behind every device's memory files

// A memory file: the read position and the end of the entry, so reads stop at its end.
struct MemoryFile {
    const unsigned char* position;
    const unsigned char* end;
};

// Looks the path up through g_source and wraps the bytes in a heap MemoryFile. The mode is
// ignored, and a missing entry or a negative size opens nothing.
void* openMemoryFile(const char* path, const char*) {
    int size = 0;
    const unsigned char* bytes = g_source ? g_source(path, &size) : nullptr;
    if (!bytes || size < 0) return nullptr;
    auto* file = static_cast<MemoryFile*>(memAlloc(sizeof(MemoryFile)));
    if (!file) return nullptr;
    file->position = bytes;
    file->end = bytes + size;
    return file;
}

size_t readMemoryFile(void* buffer, size_t size, size_t count, void* handle) {
    auto* file = static_cast<MemoryFile*>(handle);
    const size_t left = size_t(file->end - file->position);
    size_t bytes = size * count;
    // A size times count product that wraps is caught by dividing back. Both that case and an
    // over-long request are cut down to the bytes left, so a read never passes the entry's end.
    if ((count != 0 && bytes / count != size) || bytes > left) bytes = left;
    memCopy(buffer, file->position, bytes);
    file->position += bytes;
    return bytes;
}

void closeMemoryFile(void* handle) { memFree(handle); }

bool keepsCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// Appends up to kMaxPathLength - length characters of piece; returns the new length.
int appendPiece(char* buffer, int length, const char* piece) {
    while (*piece && length < kMaxPathLength) buffer[length++] = *piece++;
    buffer[length] = 0;
    return length;
}

// Little-endian: the bytes 01 00 00 00 give 1.
int32_t readInt32(const unsigned char* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Copies the bits instead of converting the integer, so the stored float comes back exactly.
float readFloat32(const unsigned char* b) {
    const uint32_t bits = uint32_t(readInt32(b));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads the keys that are completely present, at most the promised count; a negative
// count reads none. Returns false only when memory runs out.
bool readKeys(const SyncDevice* device, void* file, SyncTrack* track) {
    unsigned char header[kTrackFileHeaderBytes];
    // A file shorter than its header gives a track with no keys, not an error.
    if (device->io.read(header, 1, sizeof header, file) != sizeof header) return true;
    const int32_t promised = readInt32(header);
    int32_t capacity = 0;
    // A promised count of zero or less skips the loop, and a short file ends it at the last whole
    // record.
    while (track->keyCount < promised) {
        unsigned char record[kTrackFileKeyBytes];
        if (device->io.read(record, 1, sizeof record, file) != sizeof record) break;
        if (track->keyCount == capacity) {
            // Capacity grows 64, 128, and so on. The step that would pass half the promised count
            // jumps straight to it: a promise of 100 gives 64 and then 100. Growth follows the
            // records actually read, so a large promise in a short file allocates little.
            capacity = capacity == 0 ? kFirstKeyCapacity : capacity > promised / 2 ? promised : capacity * 2;
            if (capacity > promised) capacity = promised;
            void* grown = memRealloc(track->keys, size_t(capacity) * sizeof(TrackKey));
            if (!grown) return false;
            track->keys = static_cast<TrackKey*>(grown);
        }
        TrackKey& key = track->keys[track->keyCount++];
        key.row = readInt32(record);
        key.value = readFloat32(record + 4);
        // The type byte is sign-extended, so a byte above 127 becomes a negative type, which
        // evaluates to 0.
        key.type = int32_t(static_cast<signed char>(record[8]));
    }
    return true;
}

void loadTrack(const SyncDevice* device, SyncTrack* track) {
    void* file = device->io.open(trackFileName(device, track->name), "rb");
    // A missing file leaves the track with no keys.
    if (!file) return;
    if (!readKeys(device, file, track)) {  // out of memory: like a missing file
        memFree(track->keys);
        track->keys = nullptr;
        track->keyCount = 0;
    }
    device->io.close(file);
}

// Index of the key on irow, else of the last key below it (-1 when none is).
int32_t findKey(const SyncTrack* track, int32_t irow) {
    int32_t lo = 0;
    int32_t hi = track->keyCount;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (track->keys[mid].row < irow) lo = mid + 1;
        else if (track->keys[mid].row > irow) hi = mid;
        else return mid;
    }
    // The search ends with lo equal to the number of keys whose row is below irow, so lo - 1 is
    // the last of them. For rows 0, 8 and 16 with irow 10, it returns 1.
    return lo - 1;
}

// Truncation toward zero, saturated so that any double (NaN included) is a valid row.
int32_t truncateRow(double row) {
    // The negated comparison sends NaN to INT_MIN along with values below the range. Truncation
    // goes toward zero, so -0.5 becomes row 0.
    if (!(row > double(INT_MIN))) return INT_MIN;
    if (row >= double(INT_MAX)) return INT_MAX;
    return int32_t(row);
}

}  // namespace

// An escape that would not fit whole ends the name instead of being cut partway. For example, "a
// b" becomes "a-20b".
const char* encodeTrackName(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    int length = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (keepsCharacter(*c)) {
            if (length >= kMaxPathLength) break;
            g_encodedName[length++] = char(*c);
        } else {
            if (length >= kMaxPathLength - 2) break;
            g_encodedName[length++] = '-';
            g_encodedName[length++] = kHex[*c >> 4];
            g_encodedName[length++] = kHex[*c & 15];
        }
    }
    g_encodedName[length] = 0;
    return g_encodedName;
}

// Each piece stops at 259 characters in total, so a long name gives a truncated path. The result
// lives in g_path, which the next call overwrites.
const char* trackFileName(const SyncDevice* device, const char* trackName) {
    int length = appendPiece(g_path, 0, device->baseName);
    length = appendPiece(g_path, length, "_");
    length = appendPiece(g_path, length, encodeTrackName(trackName));
    appendPiece(g_path, length, ".track");
    return g_path;
}

SyncDevice* createSyncDevice(const char* baseName, FileLookup source) {
    auto* device = static_cast<SyncDevice*>(memAllocZeroed(1, sizeof(SyncDevice)));
    if (!device) return nullptr;
    // Stores the base name already encoded, so trackFileName can use it as is.
    device->baseName = strDuplicate(encodeTrackName(baseName));
    if (!device->baseName) {
        memFree(device);
        return nullptr;
    }
    device->io = {openMemoryFile, readMemoryFile, closeMemoryFile};
    g_source = source;
    return device;
}

void destroySyncDevice(SyncDevice* device) {
    if (!device) return;
    for (int32_t i = 0; i < device->trackCount; ++i) {
        memFree(device->tracks[i]->name);
        memFree(device->tracks[i]->keys);
        memFree(device->tracks[i]);
    }
    memFree(device->tracks);
    memFree(device->baseName);
    memFree(device);
}

SyncTrack* getTrack(SyncDevice* device, const char* name) {
    // Linear search that compares the names exactly as callers passed them, before encoding.
    for (int32_t i = 0; i < device->trackCount; ++i) {
        if (std::strcmp(device->tracks[i]->name, name) == 0) return device->tracks[i];
    }
    auto* track = static_cast<SyncTrack*>(memAllocZeroed(1, sizeof(SyncTrack)));
    if (!track) return nullptr;
    track->name = strDuplicate(name);
    // If only the name copy failed, the grown array is still kept and trackCount is left
    // unchanged, so the old array pointer is never used again after realloc.
    void* grown = memRealloc(device->tracks, size_t(device->trackCount + 1) * sizeof(SyncTrack*));
    if (!track->name || !grown) {
        memFree(track->name);
        memFree(track);
        if (grown) device->tracks = static_cast<SyncTrack**>(grown);
        return nullptr;
    }
    device->tracks = static_cast<SyncTrack**>(grown);
    device->tracks[device->trackCount++] = track;
    // The track is registered before loading, so a failed load still leaves it on the device with
    // no keys.
    loadTrack(device, track);
    return track;
}

double getTrackValue(const SyncTrack* track, double row) {
    if (!track || track->keyCount <= 0) return 0.0;
    // Keys on rows 0 (value 0, linear) and 8 (value 4) at row 2.5: the truncated row 2 finds index
    // 0, t is 2.5 / 8 = 0.3125, and the result is 1.25.
    const int32_t index = findKey(track, truncateRow(row));
    if (index < 0) return track->keys[0].value;
    // True only when index is the last key, which then holds from its row onward.
    if (index > track->keyCount - 2) return track->keys[track->keyCount - 1].value;

    const TrackKey& k0 = track->keys[index];
    const TrackKey& k1 = track->keys[index + 1];
    // t uses the fractional row, while the key search uses the truncated one.
    const double t = (row - double(k0.row)) / (double(k1.row) - double(k0.row));
    const double d = double(k1.value - k0.value);
    switch (k0.type) {
        case kKeyStep: return k0.value;
        case kKeyLinear: return k0.value + t * d;
        // Smooth eases in and out: at t = 0.25 it gives 0.15625 of the difference, at t = 0.5 it
        // gives half. Ramp gives t squared, which is 0.25 at t = 0.5.
        case kKeySmooth: return k0.value + t * t * (3.0 - 2.0 * t) * d;
        case kKeyRamp: return k0.value + t * t * d;
        default: return 0.0;
    }
}

bool setTrackKey(SyncTrack* track, const TrackKey& key) {
    // For rows 0, 8 and 16, a key on row 10 gets below = 1 and is inserted at index 2. A key on
    // row 8 replaces the existing one.
    const int32_t below = findKey(track, key.row);
    if (below >= 0 && track->keys[below].row == key.row) {
        track->keys[below] = key;
        return true;
    }
    void* grown = memRealloc(track->keys, size_t(track->keyCount + 1) * sizeof(TrackKey));
    if (!grown) return false;
    track->keys = static_cast<TrackKey*>(grown);
    const int32_t at = below + 1;
    // memmove is needed because the source and destination ranges overlap, and the array has
    // already grown by one slot.
    std::memmove(track->keys + at + 1, track->keys + at, size_t(track->keyCount - at) * sizeof(TrackKey));
    track->keys[at] = key;
    ++track->keyCount;
    return true;
}

bool deleteTrackKey(SyncTrack* track, int32_t row) {
    const int32_t at = findKey(track, row);
    // Only an exact row match is removed, and the array keeps its allocation.
    if (at < 0 || track->keys[at].row != row) return false;
    std::memmove(track->keys + at, track->keys + at + 1, size_t(track->keyCount - at - 1) * sizeof(TrackKey));
    --track->keyCount;
    return true;
}

bool replaceTrackKeys(SyncTrack* track, const TrackKey* keys, int32_t count) {
    TrackKey* copy = nullptr;
    // The copy is made before the old keys are freed, so a failure leaves the track unchanged. A
    // count of zero leaves the track with null keys.
    if (count > 0) {
        copy = static_cast<TrackKey*>(memAlloc(size_t(count) * sizeof(TrackKey)));
        if (!copy) return false;
        memCopy(copy, keys, size_t(count) * sizeof(TrackKey));
    }
    memFree(track->keys);
    track->keys = copy;
    track->keyCount = count;
    return true;
}

int32_t firstChangedRow(const TrackKey* before, int32_t beforeCount, const TrackKey* after, int32_t afterCount) {
    // For before rows 0, 8, 16 and an after list whose third key differs, same ends at 2 and the
    // result is 8.
    int32_t same = 0;
    while (same < beforeCount && same < afterCount && before[same].row == after[same].row &&
           before[same].value == after[same].value && before[same].type == after[same].type)
        ++same;
    // Returns -1 only when both lists have the same length and every key matches in row, value and
    // type.
    if (same == beforeCount && same == afterCount) return -1;
    // Up to the key before the first that differs, every value comes from equal keys.
    return same > 0 ? before[same - 1].row : 0;
}
