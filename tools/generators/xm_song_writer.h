// xm_song_writer.h: builds small song containers ("song.bin" layout) for the music tests.
//
//   XmSong song; song.channels = 2; song.patterns.push_back(XmPattern(4, 2)); ...
//   std::vector<uint8_t> bytes = writeSong(song);   // H byte, bank ranges, XM module
//   Module* m = loadSong(bytes);                     // through the song stream
//
// Cells are written packed (a mask byte and the non-zero fields); a note of 255 is
// written as key off (97). Sample data is given as 16-bit values and delta-coded here;
// 8-bit samples keep the low byte of each value. Every field a test may want to break
// (header sizes, counts) can be overridden.
#pragma once
#include "music/module.h"
#include "music/module_loader.h"
#include "music/song_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// When lengthBytes keeps its 0xFFFFFFFF default, writeModule writes the natural length instead:
// the value count, times 2 when the type has kType16Bit. For example, three values in a 16-bit
// sample give 6 bytes.
struct XmSample {
    std::vector<int16_t> values;
    uint32_t lengthBytes = 0xFFFFFFFF;  // default: from the values
    uint32_t loopStartBytes = 0;
    uint32_t loopLengthBytes = 0;
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t type = 0x10;
    uint8_t pan = 128;
    int8_t relativeNote = 0;
};

// writeModule writes exactly 12 points whatever points holds, zero-filling the rest. When count
// keeps 0xFF, the stored count is points.size(), so a test can declare a count that disagrees with
// the points.
struct XmEnvelope {
    std::vector<EnvelopePoint> points;
    uint8_t count = 0xFF;  // default: the number of points
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0, type = 0;
};

struct XmInstrument {
    std::vector<XmSample> samples;
    uint8_t keyMap[96] = {};
    XmEnvelope volume, panning;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
    // The header is zero-padded up to headerSize bytes from the instrument's start, but it is
    // never cut short. With samples, the fields fill 241 bytes, so 263 adds 22 zeros; with no
    // samples, 29 bytes are written and then padded.
    uint32_t headerSize = 263;
    uint32_t sampleHeaderSize = 40;
    int sampleCountOverride = -1;
};

struct XmPattern {
    int rows;
    std::vector<Cell> cells;  // rows x channels
    bool empty = false;       // written with packed size 0 and no data
    uint32_t headerLength = 9;
    // Cells are default-constructed, row-major, rows times channels. The channel count must be the
    // song's own, because at() and writeModule index by it.
    XmPattern(int r, int channels) : rows(r), cells(size_t(r * channels)) {}
    Cell& at(int row, int channel, int channels) { return cells[size_t(row * channels + channel)]; }
};

struct XmSong {
    int channels = 1;
    int16_t flags = 1;
    int16_t speed = 6;
    int16_t tempo = 125;
    int16_t restart = 0;
    std::vector<uint8_t> orders{0};
    int songLengthOverride = -1;
    int patternCountOverride = -1;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    // Each range becomes one 16-byte entry in the container header written by writeSong.
    std::vector<std::pair<int32_t, int32_t>> ranges;  // bank ranges (start, end)
    std::vector<uint32_t> rangeChecksums;              // kept per range; none: 0
};

namespace xmwrite {

// All multi-byte fields go out little-endian, low byte first.
inline void u8(std::vector<uint8_t>& o, unsigned v) { o.push_back(uint8_t(v)); }
inline void u16(std::vector<uint8_t>& o, unsigned v) {
    u8(o, v & 255);
    u8(o, (v >> 8) & 255);
}
inline void u32(std::vector<uint8_t>& o, uint32_t v) {
    u16(o, v & 0xFFFF);
    u16(o, v >> 16);
}

// The mask byte always has bit 7 set, and bits 0 to 4 mark note, instrument, volume, effect and
// parameter when non-zero; only the marked bytes follow. For example, note 49 with effect 0x0F and
// parameter 3 gives 0x99, 49, 0x0F, 3. An empty cell is the single byte 0x80.
inline void cell(std::vector<uint8_t>& o, const Cell& c) {
    const uint8_t fields[5] = {uint8_t(c.note == kKeyOff ? 97 : c.note), c.instrument, c.volume, c.effect,
                               c.parameter};
    uint8_t mask = 0x80;
    for (int k = 0; k < 5; ++k)
        if (fields[k]) mask |= uint8_t(1 << k);
    u8(o, mask);
    for (int k = 0; k < 5; ++k)
        if (fields[k]) u8(o, fields[k]);
}

// Always 48 bytes: 12 x,y pairs, with points past the vector zero and points past 12 dropped.
inline void envelope(std::vector<uint8_t>& o, const XmEnvelope& e) {
    for (int i = 0; i < 12; ++i) {
        const EnvelopePoint p = i < int(e.points.size()) ? e.points[size_t(i)] : EnvelopePoint{0, 0};
        u16(o, p.x);
        u16(o, p.y);
    }
}

}  // namespace xmwrite

inline std::vector<uint8_t> writeModule(const XmSong& s) {
    using namespace xmwrite;
    // The first 60 bytes stay zero. The header size of 276 covers itself (4 bytes), the eight
    // 16-bit fields (16 bytes) and the 256-byte order table, so patterns start at byte 336.
    std::vector<uint8_t> o(60, 0);
    u32(o, 276);
    u16(o, unsigned(s.songLengthOverride >= 0 ? s.songLengthOverride : int(s.orders.size())));
    u16(o, unsigned(s.restart));
    u16(o, unsigned(s.channels));
    u16(o, unsigned(s.patternCountOverride >= 0 ? s.patternCountOverride : int(s.patterns.size())));
    u16(o, unsigned(s.instruments.size()));
    u16(o, unsigned(s.flags));
    u16(o, unsigned(s.speed));
    u16(o, unsigned(s.tempo));
    // The order table is always 256 bytes, so orders past 256 are not written.
    for (int i = 0; i < 256; ++i) u8(o, i < int(s.orders.size()) ? s.orders[size_t(i)] : 0);
    for (const XmPattern& p : s.patterns) {
        std::vector<uint8_t> data;
        // An empty pattern still gets its header, with packed size 0.
        if (!p.empty)
            for (const Cell& c : p.cells) cell(data, c);
        // The header is length, packing byte 0, rows and packed size, which is 9 bytes for the
        // default headerLength.
        u32(o, p.headerLength);
        u8(o, 0);
        u16(o, unsigned(p.rows));
        u16(o, unsigned(data.size()));
        o.insert(o.end(), data.begin(), data.end());
    }
    for (const XmInstrument& ins : s.instruments) {
        const size_t start = o.size();
        // The written count can disagree with the samples actually emitted, so a loader meets a
        // mismatched file.
        const int count = ins.sampleCountOverride >= 0 ? ins.sampleCountOverride : int(ins.samples.size());
        u32(o, ins.headerSize);
        o.insert(o.end(), 23, 0);
        u16(o, unsigned(count));
        // With no samples, no sample-header size, key map or envelopes are written, and no sample
        // data follows.
        if (count == 0) {
            while (o.size() < start + ins.headerSize) u8(o, 0);
            continue;
        }
        u32(o, ins.sampleHeaderSize);
        o.insert(o.end(), ins.keyMap, ins.keyMap + 96);
        envelope(o, ins.volume);
        envelope(o, ins.panning);
        for (const XmEnvelope* e : {&ins.volume, &ins.panning})
            u8(o, e->count != 0xFF ? e->count : unsigned(e->points.size()));
        for (const XmEnvelope* e : {&ins.volume, &ins.panning}) {
            u8(o, e->sustain);
            u8(o, e->loopStart);
            u8(o, e->loopEnd);
        }
        u8(o, ins.volume.type);
        u8(o, ins.panning.type);
        u8(o, ins.vibratoType);
        u8(o, ins.vibratoSweep);
        u8(o, ins.vibratoDepth);
        u8(o, ins.vibratoRate);
        u16(o, ins.fadeout);
        while (o.size() < start + ins.headerSize) u8(o, 0);
        // An instrument's sample data comes after all of its sample headers, in sample order.
        std::vector<uint8_t> data;
        for (const XmSample& sm : ins.samples) {
            const bool wide = sm.type & kType16Bit;
            const uint32_t natural = uint32_t(sm.values.size() * (wide ? 2 : 1));
            u32(o, sm.lengthBytes != 0xFFFFFFFF ? sm.lengthBytes : natural);
            u32(o, sm.loopStartBytes);
            u32(o, sm.loopLengthBytes);
            u8(o, sm.volume);
            u8(o, uint8_t(sm.finetune));
            u8(o, sm.type);
            u8(o, sm.pan);
            u8(o, uint8_t(sm.relativeNote));
            // A reserved byte, then a zeroed 22-byte name, make each sample header 40 bytes.
            u8(o, 0);
            o.insert(o.end(), 22, 0);
            // Each value is stored as its difference from the previous one, wrapped to 16 bits.
            // For example, 100 then 90 gives deltas 100 and 0xFFF6. 8-bit samples keep the low
            // byte only.
            int16_t previous = 0;
            for (int16_t v : sm.values) {
                const uint16_t delta = uint16_t(v - previous);
                previous = v;
                if (wide) u16(data, delta);
                else u8(data, delta & 255);
            }
        }
        o.insert(o.end(), data.begin(), data.end());
    }
    return o;
}

inline std::vector<uint8_t> writeSong(const XmSong& s) {
    std::vector<uint8_t> o;
    // The first byte is the module's offset in the container. For example, two ranges give 33.
    xmwrite::u8(o, unsigned(1 + 16 * s.ranges.size()));
    for (size_t i = 0; i < s.ranges.size(); ++i) {
        xmwrite::u32(o, uint32_t(s.ranges[i].first));
        xmwrite::u32(o, uint32_t(s.ranges[i].second));
        xmwrite::u32(o, i < s.rangeChecksums.size() ? s.rangeChecksums[i] : 0);
        xmwrite::u32(o, 0);
    }
    const std::vector<uint8_t> module = writeModule(s);
    o.insert(o.end(), module.begin(), module.end());
    return o;
}

// Loads the module of a container through the song stream (no bank import).
inline Module* loadSong(const std::vector<uint8_t>& container) {
    // The song stream sees only the module bytes that follow the header and range entries.
    setSongSource(container.data() + container[0], int32_t(container.size()) - container[0]);
    memoryStreamCallbacks();
    return loadModule();
}

// One instrument with one 16-bit sample mapped to every note.
inline XmInstrument simpleInstrument(std::vector<int16_t> values, uint8_t type = 0x10) {
    XmInstrument ins;
    XmSample s;
    s.values = std::move(values);
    s.type = type;
    ins.samples.push_back(s);
    return ins;
}
