// The song container's memory stream and the bank sample import.
#include "music/song_source.h"

#include "music/fingerprint.h"
#include "music/module.h"
#include "platform/platform.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <cstdio>
#include <cstring>

struct SongReader {
    const unsigned char* data;
    int32_t size;
    int32_t position;
};

int16_t gmBank[kGmBankBytes / 2];

namespace {

struct StreamCallbacks {
    StreamOpen open;
    StreamClose close;
    StreamRead read;
    StreamSeek seek;
    StreamTell tell;
};

StreamCallbacks callbacks;
const unsigned char* sourceBytes;
int32_t sourceSize;

SongReader* memoryOpen(const char*) {
    auto* reader = static_cast<SongReader*>(memAllocZeroed(1, sizeof(SongReader)));
    if (!reader) return nullptr;
    reader->data = sourceBytes;
    reader->size = sourceSize;
    return reader;
}

void memoryClose(SongReader* reader) { memFree(reader); }

void memoryRead(void* destination, int32_t length, SongReader* reader) {
    const int32_t left = reader->size - reader->position;
    const int32_t n = length < left ? length : left;
    if (n <= 0) return;
    memCopy(destination, reader->data + reader->position, size_t(n));
    reader->position += n;
}

void memorySeek(SongReader* reader, int32_t offset, uint8_t whence) {
    // 64-bit sums: an offset read from the module may be anything.
    int64_t position = reader->position;
    if (whence == 0) position = offset;
    else if (whence == 1) position += offset;
    else if (whence == 2) position = int64_t(reader->size) + offset;
    if (position > reader->size) position = reader->size;
    // Below zero the next read would start before the data: hold the reader at the start.
    if (position < 0) position = 0;
    reader->position = int32_t(position);
}

int32_t memoryTell(SongReader* reader) { return reader->position; }

// Bank samples of an imported range, kept inside the bank.
void clampRange(int32_t* start, int32_t* end) {
    constexpr int32_t kBankSamples = kGmBankBytes / 2;
    if (*start < 0) *start = 0;
    if (*start > kBankSamples) *start = kBankSamples;
    if (*end > kBankSamples) *end = kBankSamples;
    if (*end < *start) *end = *start;
}

int32_t readInt32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// An imported loop may end one value past the bank data (the zero padding is read
// there); one reaching further is cut back to that, and one left empty plays no loop.
void boundImportedLoop(Sample* sample) {
    const uint32_t limit = sample->length + 1;
    if (sample->loopMode == kLoopNone) return;
    if (sample->loopStart >= limit) sample->loopStart = limit - 1;
    if (sample->loopLength > limit - sample->loopStart) sample->loopLength = limit - sample->loopStart;
    if (sample->loopLength == 0) {
        sample->loopMode = kLoopNone;
        sample->loopStart = 0;
        sample->loopLength = sample->length;
    }
}

// Why a bank file of `size` bytes (its first bytes in gmBank) is not the bank the ranges
// point into, or null when it is: a RIFF "DLS " collection of exactly the bank's size.
// A cut, foreign or damaged file would make the instruments play silence or noise.
const char* bankProblem(size_t size, char* text, size_t capacity) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(gmBank);
    if (size != size_t(kGmBankBytes)) {
        std::snprintf(text, capacity, "%zu bytes, expected a DLS collection of %d", size, kGmBankBytes);
        return text;
    }
    if (std::memcmp(bytes, "RIFF", 4) != 0) return "not a RIFF file";
    if (std::memcmp(bytes + 8, "DLS ", 4) != 0) return "not a DLS collection";
    const uint32_t declared = uint32_t(readInt32(bytes + 4));
    if (declared != uint32_t(kGmBankBytes - 8)) {
        std::snprintf(text, capacity, "RIFF size %u does not fit the file of %d bytes", declared, kGmBankBytes);
        return text;
    }
    return nullptr;
}

// Why the bank in gmBank is not the one the song's ranges were made for, or null: a range
// whose kept fingerprint differs from the bank's bytes there. Ranges without one (0) pass.
const char* rangeProblem(const unsigned char* container, char* text, size_t capacity) {
    if (!container) return nullptr;
    const int32_t tableEnd = container[0];
    for (int32_t cursor = 1; cursor + kGmRangeBytes <= tableEnd; cursor += kGmRangeBytes) {
        const uint32_t kept = uint32_t(readInt32(container + cursor + 8));
        if (kept == 0) continue;
        int32_t start = readInt32(container + cursor);
        int32_t end = readInt32(container + cursor + 4);
        clampRange(&start, &end);
        const auto* bytes = reinterpret_cast<const unsigned char*>(gmBank + start);
        if (fingerprintBytes(bytes, size_t(end - start) * 2) != kept) {
            std::snprintf(text, capacity, "not the bank the song was made for (the waves of range %d differ)",
                          (cursor - 1) / kGmRangeBytes);
            return text;
        }
    }
    return nullptr;
}

// Reads the bank from `path`; false when it does not open. A file that opens but is not
// the bank (for `container`'s ranges, when given) is named in one line and leaves the
// bank zero.
bool readBank(const char* path, const unsigned char* container, bool* valid) {
    size_t bytesRead = 0;
    *valid = false;
    if (!plat_read_file(path, gmBank, sizeof(gmBank), &bytesRead)) return false;
    char text[128];
    const char* problem = bankProblem(bytesRead, text, sizeof(text));
    if (!problem) problem = rangeProblem(container, text, sizeof(text));
    // The name of the file opened: on Windows a relative name may have been found in the
    // system's folders.
    if (problem) {
        memFill(gmBank, 0, sizeof(gmBank));
        printMessage("Sound bank %s: %s; the instruments play silence", plat_opened_path(), problem);
        return true;
    }
    printMessage("Sound bank %s: the instruments play from it", plat_opened_path());
    *valid = true;
    return true;
}

}  // namespace

void setSongSource(const unsigned char* bytes, int32_t size) {
    sourceBytes = bytes;
    sourceSize = size < 0 ? 0 : size;
}

void setStreamCallbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                        StreamTell tell) {
    if (open && close && read && seek && tell) callbacks = {open, close, read, seek, tell};
    else callbacks = {};
}

bool streamCallbacksSet() { return callbacks.open != nullptr; }

void memoryStreamCallbacks() {
    setStreamCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
}

StreamHandle* streamOpen(const char* name, uint8_t mode, int32_t user) {
    if (!callbacks.open) return nullptr;
    auto* handle = static_cast<StreamHandle*>(memAllocZeroed(1, sizeof(StreamHandle)));
    if (!handle) return nullptr;
    handle->mode = mode;
    handle->user = user;
    handle->reader = callbacks.open(name);
    if (!handle->reader) {
        memFree(handle);
        return nullptr;
    }
    return handle;
}

void streamClose(StreamHandle* handle) {
    if (!handle) return;
    callbacks.close(handle->reader);
    memFree(handle);
}

void streamRead(void* destination, int32_t length, StreamHandle* handle) {
    if (handle) callbacks.read(destination, length, handle->reader);
}

void streamSeek(StreamHandle* handle, int32_t offset, uint8_t whence) {
    if (handle) callbacks.seek(handle->reader, offset, whence);
}

int32_t streamTell(StreamHandle* handle) { return handle ? callbacks.tell(handle->reader) : 0; }

// An installed build (the Debian package) also has a data folder of its own, searched
// last: VESMARIKA_DATA_DIR, with a trailing '/', given by the build for this file alone.
#ifdef VESMARIKA_DATA_DIR
constexpr const char* kDataDir = VESMARIKA_DATA_DIR;
#else
constexpr const char* kDataDir = nullptr;
#endif

bool loadGmBank(const unsigned char* container) {
    static const char* const kNames[] = {"drivers/gm.dls", "drivers/etc/gm.dls"};
    const char* executableDir = plat_executable_dir();
    bool valid = false;
    char path[4096];
    for (const char* name : kNames) {
        std::snprintf(path, sizeof(path), "%s", name);
        if (readBank(path, container, &valid)) return valid;
        std::snprintf(path, sizeof(path), "%s%s", executableDir, name);
        if (readBank(path, container, &valid)) return valid;
    }
    if (kDataDir)
        for (const char* name : kNames) {
            std::snprintf(path, sizeof(path), "%s%s", kDataDir, name);
            if (readBank(path, container, &valid)) return valid;
        }
    printMessage("Sound bank not found: tried drivers/gm.dls and drivers/etc/gm.dls in the current "
                 "directory and in %s%s%s; the instruments play silence",
                 executableDir, kDataDir ? " and in " : "", kDataDir ? kDataDir : "");
    return false;
}

bool importGmSamples(Module* module, const unsigned char* container) {
    loadGmBank(container);
    const int32_t tableEnd = container[0];
    int32_t cursor = 1;
    for (int i = 0; i < module->instrumentCount; ++i) {
        Instrument& instrument = module->instruments[i];
        if (instrument.sampleCount == 0) continue;
        Sample* sample = instrument.samples[0];
        if (!(sample->rawType & kTypeImport)) continue;
        if (cursor + kGmRangeBytes > tableEnd) return false;  // no range left for it
        int32_t start = readInt32(container + cursor);
        int32_t end = readInt32(container + cursor + 4);
        cursor += kGmRangeBytes;
        clampRange(&start, &end);

        memFree(sample->data);
        sample->length = uint32_t(end - start);
        sample->data = static_cast<int16_t*>(memAllocZeroed(size_t(sample->length) + 8, 2));
        if (!sample->data) return false;
        memCopy(sample->data, gmBank + start, size_t(sample->length) * 2);
        if (sample->loopMode == kLoopNone) {
            sample->loopStart = 0;
            sample->loopLength = sample->length;
        }
        boundImportedLoop(sample);
    }
    return true;
}
