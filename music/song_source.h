// song_source.h: the song container, the stream the module loader reads through, and
// the instrument samples taken from the General MIDI sound bank.
//
// "song.bin" is one header-length byte H, a table of 16-byte bank ranges (start and end
// in 16-bit bank samples, two unused words), then the module itself from byte H on.
//
//   setSongSource(bytes, size)   the module bytes every streamOpen reads from.
//   setStreamCallbacks(open, close, read, seek, tell)  all five replace the set; any
//                                null clears all five. streamCallbacksSet() tells which.
//   memoryStreamCallbacks()      registers the memory reader over the song source.
//   streamOpen(name, mode, user) a handle over a fresh reader; null when open fails.
//   streamClose(h), streamRead(dst, n, h), streamSeek(h, offset, whence), streamTell(h)
//                                null handles are ignored (tell gives 0). Reads past the
//                                end copy what is there; seeks past the end stop at it.
//   loadGmBank()                 reads the bank file ("drivers/gm.dls", then
//                                "drivers/etc/gm.dls"; each against the current
//                                directory, then the executable's; then both in the
//                                installed data folder, when the build has one) into
//                                gmBank. When
//                                none opens it says so in one line and leaves the bank
//                                zero (the instruments play silence). The first file
//                                that opens is used; unless it is a RIFF DLS collection
//                                of exactly kGmBankBytes, one line names it and what is
//                                wrong, and the bank stays zero. True when a bank was read.
//   loadGmBank(container)        the same, and a bank whose waves differ from the
//                                fingerprints the container's range table keeps is named
//                                ("not the bank the song was made for") and not used.
//   importGmSamples(module, container)  loads the bank for the container, then gives every instrument
//                                whose first sample is flagged for import the next range
//                                of the table. False (module unusable) when the flagged
//                                instruments outnumber the table's entries.
#pragma once
#include <cstdint>

struct Module;
struct SongReader;

using StreamOpen = SongReader* (*)(const char* name);
using StreamClose = void (*)(SongReader* reader);
using StreamRead = void (*)(void* destination, int32_t length, SongReader* reader);
using StreamSeek = void (*)(SongReader* reader, int32_t offset, uint8_t whence);
using StreamTell = int32_t (*)(SongReader* reader);

struct StreamHandle {
    uint8_t mode;
    SongReader* reader;
    int32_t user;
};

constexpr int kGmBankBytes = 3440660;
constexpr int kGmRangeBytes = 16;
extern int16_t gmBank[kGmBankBytes / 2];

void setSongSource(const unsigned char* bytes, int32_t size);
void setStreamCallbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                        StreamTell tell);
bool streamCallbacksSet();
void memoryStreamCallbacks();

StreamHandle* streamOpen(const char* name, uint8_t mode, int32_t user);
void streamClose(StreamHandle* handle);
void streamRead(void* destination, int32_t length, StreamHandle* handle);
void streamSeek(StreamHandle* handle, int32_t offset, uint8_t whence);
int32_t streamTell(StreamHandle* handle);

bool loadGmBank(const unsigned char* container = nullptr);
bool importGmSamples(Module* module, const unsigned char* container);
