// The XM reader: header, packed patterns, instruments, sample headers and delta data.
#include "music/module_loader.h"

#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/song_source.h"
#include "runtime/runtime.h"

// The shared silent sample: zero-initialised, so it has null data, length 0 and loop mode 0.
// Unused instrument slots point here, and freeModule recognises it by address and never frees it.
Sample emptySample;

namespace {

// Every stored pattern must declare this header length. It is also the fewest bytes a pattern can
// take, which readHeader uses to refuse a pattern count that the remaining bytes cannot hold.
constexpr int kPatternHeaderBytes = 9;
constexpr int kSampleHeaderBytes = 40;
// 4 + 22 + 1 + 2 = 29. readInstruments multiplies this by the instrument count to refuse a count
// that the bytes left cannot hold.
constexpr int kInstrumentMinimumBytes = 29;  // size, name, type, sample count
constexpr int kEmptyPatternRows = 64;

// Reads little-endian values from the song stream. Each value is built from a zero-initialised
// buffer. `size` is the stream length that loadModule measures, and it bounds seeks and `left`.
struct Reader {
    StreamHandle* stream;
    int32_t size;

    uint8_t u8() {
        uint8_t v = 0;
        streamRead(&v, 1, stream);
        return v;
    }
    uint16_t u16() {
        uint8_t b[2] = {};
        streamRead(b, 2, stream);
        return uint16_t(b[0] | b[1] << 8);
    }
    uint32_t u32() {
        uint8_t b[4] = {};
        streamRead(b, 4, stream);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    void bytes(void* destination, int32_t n) { streamRead(destination, n, stream); }
    int32_t tell() { return streamTell(stream); }
    // Bytes between the read position and the end. Every count read from the file is checked
    // against this before anything is allocated for it.
    int64_t left() { return int64_t(size) - tell(); }
    // Clamps to the stream length, so a header size taken from the file cannot move past the end.
    // `left` then reads 0 and the next size check refuses.
    void seekTo(int64_t position) {
        streamSeek(stream, int32_t(position > size ? size : position), 0);
    }
};

// The header-size field at offset 60 counts from its own start, so the pattern headers begin at 60
// + headerSize whatever the header holds. The fields are checked only after all of them are read.
bool readHeader(Reader& in, Module* m, uint16_t* patternCountOut) {
    in.seekTo(60);
    const uint32_t headerSize = in.u32();
    m->songLength = int16_t(in.u16());
    m->restartPosition = int16_t(in.u16());
    m->channelCount = int16_t(in.u16());
    const uint16_t patternCount = in.u16();
    *patternCountOut = patternCount;
    m->instrumentCount = int16_t(in.u16());
    m->flags = int16_t(in.u16());
    m->defaultSpeed = int16_t(in.u16());
    m->defaultTempo = int16_t(in.u16());
    in.bytes(m->orders, 256);
    in.seekTo(60 + int64_t(headerSize));

    if (m->channelCount < 0 || m->channelCount > kMaxChannels) return false;
    if (m->songLength < 0 || m->songLength > 256) return false;
    if (m->restartPosition < 0 || m->restartPosition >= 256) return false;
    if (m->instrumentCount < 0 || m->defaultTempo < 1) return false;
    if (int64_t(patternCount) * kPatternHeaderBytes > in.left()) return false;

    // Example: song length 3 with orders {0, 3, 1} and 2 stored patterns gives patternsReferenced
    // 4 and patternSlots 4. Slots 2 and 3 then become empty 64-row patterns.
    int32_t largest = -1;
    for (int i = 0; i < m->songLength; ++i)
        if (m->orders[i] > largest) largest = m->orders[i];
    m->patternsReferenced = largest + 1;
    m->patternSlots = m->patternsReferenced > patternCount ? m->patternsReferenced : patternCount;
    // Zeroed, so each slot starts with 0 rows and null cells. freeModule can therefore release
    // every slot the same way, whether or not it was read.
    m->patterns = static_cast<Pattern*>(memAllocZeroed(size_t(m->patternSlots) + 1, sizeof(Pattern)));
    if (!m->patterns) return false;
    // Slots the order table names beyond the stored patterns are empty 64-row patterns.
    for (int i = patternCount; i < m->patternSlots; ++i) m->patterns[i].rows = kEmptyPatternRows;
    return true;
}

// With the top bit set, the low five bits of the first byte say which of note, instrument, volume,
// effect and parameter follow. For example, 0x83 reads only note and instrument. Without the top
// bit, that byte is the note and all four other fields follow.
bool readCell(Reader& in, Cell* cell) {
    uint8_t b = in.u8();
    uint8_t fields[5] = {};
    if (b & 0x80) {
        for (int k = 0; k < 5; ++k)
            if (b & (1 << k)) fields[k] = in.u8();
    } else {
        fields[0] = b;
        in.bytes(fields + 1, 4);
    }
    // Note 97 becomes key off. Any other note above 96 makes the caller refuse the whole module.
    // An instrument above 128 is cleared to 0, which means no instrument.
    if (fields[0] == 97) fields[0] = kKeyOff;
    if (fields[0] > 96 && fields[0] != kKeyOff) return false;
    if (fields[1] > 128) fields[1] = 0;
    *cell = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    return true;
}

// A pattern without packed data keeps no cells: every cell reads as empty.
bool readPatterns(Reader& in, Module* m, int patternCount) {
    for (int p = 0; p < patternCount; ++p) {
        Pattern& pattern = m->patterns[p];
        // The header is its length (9), one byte the loader skips, the row count and the packed
        // size.
        if (in.u32() != kPatternHeaderBytes) return false;
        in.u8();
        pattern.rows = in.u16();
        const uint16_t packedSize = in.u16();
        // No packed data: the rows stay, but cells stays null, so cellAt returns empty cells for
        // every row.
        if (packedSize == 0) continue;
        // Cells are stored row by row, channelCount to a row. Zero rows or zero channels need no
        // allocation.
        const int64_t cellCount = int64_t(pattern.rows) * m->channelCount;
        if (cellCount == 0) continue;
        if (cellCount > in.left()) return false;  // every cell takes at least one byte
        pattern.cells = static_cast<Cell*>(memAllocZeroed(size_t(cellCount), sizeof(Cell)));
        if (!pattern.cells) return false;
        for (int64_t c = 0; c < cellCount; ++c)
            if (!readCell(in, &pattern.cells[c])) return false;
    }
    return true;
}

// Only the twelve points of the file are read; the remaining entries of the twenty-point storage
// stay zero.
void readEnvelope(Reader& in, EnvelopePoint* points) {
    for (int i = 0; i < kEnvelopeFilePoints; ++i) {
        points[i].x = in.u16();
        const uint16_t y = in.u16();
        points[i].y = y > 64 ? 64 : y;  // the volume and panning laws assume 0..64
    }
}

// Keeps an envelope's points and loop inside the twelve stored points; fewer than two
// points turn it off, and so does a tick that falls: the stepper waits for each point's
// tick and would keep adding its step for ever. (Equal ticks make a segment of no width.)
void boundEnvelope(const EnvelopePoint* point, uint8_t* points, uint8_t* type, uint8_t loopStart, uint8_t loopEnd) {
    if (*points > kEnvelopeFilePoints) *points = kEnvelopeFilePoints;
    if (*points < 2) *type = 0;
    for (int i = 1; i < *points; ++i)
        if (point[i].x < point[i - 1].x) *type = 0;
    // A loop index outside the used points drops only the loop bit; the envelope stays on. For
    // example, 6 points with loopEnd 6 loses its loop.
    if (loopStart >= *points || loopEnd >= *points) *type &= uint8_t(~kEnvelopeLoop);
}

// Loops of samples that carry their own data stay inside it; an empty one plays no loop.
void boundLoadedLoop(Sample* s) {
    // Example: length 100 with loopStart 120 clamps the start to 100 and the loop length to 0. The
    // sample then plays without a loop over all 100 values.
    if (s->loopStart > s->length) s->loopStart = s->length;
    if (s->loopLength > s->length - s->loopStart) s->loopLength = s->length - s->loopStart;
    if (s->loopLength == 0) {
        s->loopStart = 0;
        s->loopLength = s->length;
        s->loopMode = kLoopNone;
    }
}

// Only the first sample of an instrument is imported from the bank; it keeps its header
// loop for the import to bound.
bool readSampleHeader(Reader& in, Sample* s, bool firstSlot) {
    s->length = in.u32();
    s->loopStart = in.u32();
    s->loopLength = in.u32();
    s->volume = in.u8();
    s->finetune = int8_t(in.u8());
    s->bits = 8;
    s->loopMode = kLoopNone;
    const uint8_t t = in.u8();
    // Bit 0 alone gives a forward loop, and bits 0 and 1 together give ping-pong. Bit 1 without
    // bit 0 leaves no loop.
    if (t & kTypeForwardLoop) s->loopMode = (t & kTypePingPongLoop) ? kLoopPingPong : kLoopForward;
    if (t & kType16Bit) s->bits = 16;
    // A sample without a loop gets a loop covering the whole sample, so the loop end equals the
    // length.
    if (s->loopMode == kLoopNone) {
        s->loopStart = 0;
        s->loopLength = s->length;
    }
    // The header counts bytes. For 16-bit data the values are halved to sample units, so 1000
    // bytes become 500 samples.
    if (s->bits == 16) {
        s->length >>= 1;
        s->loopStart >>= 1;
        s->loopLength >>= 1;
    }
    // An empty loop on an ordinary sample means no loop. Samples flagged for import are skipped
    // here, so the check below can still see their empty loop.
    if (!(t & kTypeImport) && s->loopLength == 0) {
        s->loopStart = 0;
        s->loopLength = s->length;
        s->loopMode = kLoopNone;
    }
    s->rawType = t;
    s->pan = in.u8();
    s->relativeNote = int8_t(in.u8());
    in.u8();
    in.bytes(s->name, 22);
    // In the first slot, an import-flagged sample with a loop mode but an empty loop refuses the
    // module. Otherwise its loop is left unbounded until the import supplies data.
    if (firstSlot && (t & kTypeImport)) return s->loopMode == kLoopNone || s->loopLength != 0;
    boundLoadedLoop(s);
    return true;
}

bool readSampleData(Reader& in, Sample* s) {
    // For example, 500 samples at 8 bits need 500 bytes and at 16 bits need 1000. Data the
    // remaining bytes cannot hold refuses the module.
    const int64_t bytes = int64_t(s->length) * s->bits / 8;
    if (bytes > in.left()) return false;
    // Eight spare values beyond the length, zeroed, so the loop-end write below always lands
    // inside the buffer.
    s->data = static_cast<int16_t*>(memAllocZeroed(size_t(s->length) + 8, 2));
    if (!s->data) return false;
    if (s->bits == 16) {
        in.bytes(s->data, int32_t(bytes));
    } else {
        auto* raw = static_cast<int8_t*>(memAllocZeroed(size_t(bytes) + 16, 1));
        if (!raw) return false;
        in.bytes(raw, int32_t(bytes));
        // Raw 8-bit values are scaled by 256 to 16 bits before the delta sum. Summing the scaled
        // deltas in 16 bits with wraparound gives the same result as summing 8-bit deltas and then
        // scaling. For example, deltas 100 and 100 give 51200, which reads as -14336 = -56 × 256,
        // just as 200 wraps to -56 in 8 bits.
        for (uint32_t i = 0; i < s->length; ++i) s->data[i] = int16_t(raw[i] * 256);
        memFree(raw);
        s->bits = 16;
    }
    // Each stored value is the difference from the previous one. The running sum, wrapping at 16
    // bits, turns the differences into sample values.
    uint16_t sum = 0;
    for (uint32_t i = 0; i < s->length; ++i) {
        sum = uint16_t(sum + uint16_t(s->data[i]));
        s->data[i] = int16_t(sum);
    }
    // An import candidate's header loop may lie anywhere: compared without adding, as
    // start + length can pass 2^32.
    if (s->loopStart <= s->length && s->loopLength <= s->length - s->loopStart) {
        // The value one past the loop end is set to the loop-start value for forward loops, and to
        // the last loop value for ping-pong loops.
        const uint32_t loopEnd = s->loopStart + s->loopLength;
        if (s->loopMode == kLoopPingPong) s->data[loopEnd] = s->data[loopEnd - 1];
        else if (s->loopMode == kLoopForward) s->data[loopEnd] = s->data[s->loopStart];
    }
    return true;
}

// Starts at the sample-header-size field, which readInstrument has just checked and seeked back
// to. Reads the key map, two envelopes of twelve (tick, value) pairs, fourteen single-byte fields
// and the fadeout.
void readEnvelopeFields(Reader& in, Instrument& ins) {
    in.u32();  // sample header size: checked by the caller
    in.bytes(ins.keyMap, 96);
    readEnvelope(in, ins.volumeEnvelope);
    readEnvelope(in, ins.panningEnvelope);
    uint8_t f[14];
    in.bytes(f, 14);
    ins.volumePoints = f[0];
    ins.panningPoints = f[1];
    ins.volumeSustain = f[2];
    ins.volumeLoopStart = f[3];
    ins.volumeLoopEnd = f[4];
    ins.panningSustain = f[5];
    ins.panningLoopStart = f[6];
    ins.panningLoopEnd = f[7];
    ins.volumeType = f[8];
    ins.panningType = f[9];
    ins.autoVibratoType = f[10];
    ins.autoVibratoSweep = f[11];
    ins.autoVibratoDepth = f[12];
    ins.autoVibratoRate = f[13];
    // Doubled and kept in 16 bits, so file values above 32767 wrap. fadeOut subtracts this value
    // from 65536 on every row and tick after key off. A file value of 256 therefore becomes 512
    // and silences the note after 128 steps.
    ins.fadeout = uint16_t(in.u16() * 2);
    boundEnvelope(ins.volumeEnvelope, &ins.volumePoints, &ins.volumeType, ins.volumeLoopStart, ins.volumeLoopEnd);
    boundEnvelope(ins.panningEnvelope, &ins.panningPoints, &ins.panningType, ins.panningLoopStart,
                  ins.panningLoopEnd);
}

bool readInstrument(Reader& in, Instrument& ins) {
    // The header size counts from this position, so the sample headers begin at start + headerSize
    // whatever the header holds.
    const int32_t start = in.tell();
    const uint32_t headerSize = in.u32();
    // Skips the 23 bytes that kInstrumentMinimumBytes counts as name and type.
    in.seekTo(int64_t(in.tell()) + 23);
    const uint16_t sampleCount = in.u16();
    if (sampleCount > kMaxSamplesPerInstrument) return false;
    // Every slot points at the silent sample until its own header is read, so the key map never
    // reaches an unread slot.
    for (auto& slot : ins.samples) slot = &emptySample;
    // An instrument without samples stores no key map or envelope fields; its header is skipped
    // whole.
    if (sampleCount == 0) {
        in.seekTo(int64_t(start) + headerSize);
        return true;
    }
    // Checks that the sample header size is 40, then seeks back so readEnvelopeFields reads the
    // key map and envelopes from this point.
    const int32_t sampleHeaderSizeAt = in.tell();
    if (in.u32() != kSampleHeaderBytes) return false;
    in.seekTo(sampleHeaderSizeAt);
    readEnvelopeFields(in, ins);
    in.seekTo(int64_t(start) + headerSize);
    // All sample headers must fit before any sample is allocated.
    if (int64_t(sampleCount) * kSampleHeaderBytes > in.left()) return false;

    for (int i = 0; i < sampleCount; ++i) {
        auto* s = static_cast<Sample*>(memAllocZeroed(1, sizeof(Sample)));
        if (!s) return false;
        ins.samples[i] = s;
        ins.sampleCount = i + 1;  // what freeModule releases
        // The pointer and count are stored before the header is read, so a refused header is still
        // released by freeModule.
        if (!readSampleHeader(in, s, i == 0)) return false;
    }
    // Sample data follows all the headers, one block per sample in slot order. Samples of length 0
    // read nothing and keep null data.
    for (int i = 0; i < sampleCount; ++i)
        if (ins.samples[i]->length != 0 && !readSampleData(in, ins.samples[i])) return false;
    return true;
}

bool readInstruments(Reader& in, Module* m) {
    if (int64_t(m->instrumentCount) * kInstrumentMinimumBytes > in.left()) return false;
    // Zeroed, so each instrument starts with sampleCount 0, and one not yet read when the load
    // fails releases no samples.
    m->instruments = static_cast<Instrument*>(memAllocZeroed(size_t(m->instrumentCount) + 1, sizeof(Instrument)));
    if (!m->instruments) return false;
    for (int i = 0; i < m->instrumentCount; ++i)
        for (auto& slot : m->instruments[i].samples) slot = &emptySample;
    for (int i = 0; i < m->instrumentCount; ++i)
        if (!readInstrument(in, m->instruments[i])) return false;
    return true;
}

}  // namespace

// Measures the stream length by seeking to the end and back. That length bounds every later check.
Module* loadModule() {
    StreamHandle* stream = streamOpen(nullptr, 0, 0);
    if (!stream) return nullptr;
    Reader in{stream, 0};
    streamSeek(stream, 0, 2);
    in.size = streamTell(stream);
    streamSeek(stream, 0, 0);

    auto* m = static_cast<Module*>(memAllocZeroed(1, sizeof(Module)));
    bool ok = m != nullptr;
    if (ok) {
        m->tickProcedure = processTick;
        m->defaultGlobalVolume = 64;
        uint16_t patternCount = 0;
        // Chained with &&, so the first refusal stops reading. The stream is closed either way,
        // and freeModule releases whatever was allocated up to that point.
        ok = readHeader(in, m, &patternCount) && readPatterns(in, m, patternCount) && readInstruments(in, m);
    }
    streamClose(stream);
    if (!ok && m) {
        freeModule(m);
        return nullptr;
    }
    return m;
}

bool freeModule(Module* module) {
    if (!module) return false;
    // Stops the player before anything is released, so it holds no pointer into this module.
    stopModule(module);
    if (module->instruments) {
        for (int i = 0; i < module->instrumentCount; ++i) {
            Instrument& ins = module->instruments[i];
            for (int k = 0; k < ins.sampleCount; ++k) {
                // Unused slots point at the silent sample, which is shared and never freed.
                if (ins.samples[k] == &emptySample || !ins.samples[k]) continue;
                memFree(ins.samples[k]->data);
                memFree(ins.samples[k]);
            }
        }
        memFree(module->instruments);
    }
    if (module->patterns) {
        for (int p = 0; p < module->patternSlots; ++p) memFree(module->patterns[p].cells);
        memFree(module->patterns);
    }
    memFree(module);
    return true;
}
