// The song stream's clamping rules and the XM loader's layout, departures and refusals.
#include "music/module.h"
#include "music/module_loader.h"
#include "music/song_source.h"
#include "music_test_support.h"
#include "tools/generators/xm_song_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MusicStream, ReadAndSeekClampAtTheEnd) {
    static const unsigned char kBytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    setSongSource(kBytes, 10);
    memoryStreamCallbacks();
    StreamHandle* h = streamOpen(nullptr, 0, 0);
    ASSERT_NE(h, nullptr);
    struct Case {
        int32_t offset;
        uint8_t whence;
        int32_t position;
    };
    const Case seeks[] = {{4, 0, 4}, {3, 1, 7}, {0, 2, 10}, {25, 0, 10}, {-4, 2, 6}, {2, 3, 6}, {-20, 1, 0}};
    for (const Case& c : seeks) {
        streamSeek(h, c.offset, c.whence);
        EXPECT_EQ(streamTell(h), c.position) << "seek " << c.offset << " whence " << int(c.whence);
    }
    unsigned char out[6];
    std::memset(out, 0xEE, sizeof(out));
    streamSeek(h, 7, 0);
    streamRead(out, 6, h);  // three bytes are there
    EXPECT_EQ(streamTell(h), 10);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], 0xEE);  // the rest is left as it was
    streamRead(out, 4, h);
    streamRead(out, 0, h);
    EXPECT_EQ(streamTell(h), 10);
    streamClose(h);
    // Null handles are ignored.
    streamRead(out, 1, nullptr);
    streamSeek(nullptr, 1, 0);
    EXPECT_EQ(streamTell(nullptr), 0);
    streamClose(nullptr);
}

TEST(MusicStream, AnyMissingOperationClearsTheSet) {
    memoryStreamCallbacks();
    EXPECT_TRUE(streamCallbacksSet());
    setStreamCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(streamCallbacksSet());
    EXPECT_EQ(streamOpen(nullptr, 0, 0), nullptr);
    memoryStreamCallbacks();
}

TEST(MusicLoader, ReadsHeaderPatternsAndMissingSlots) {
    XmSong song;
    song.channels = 2;
    song.speed = 8;
    song.tempo = 109;
    song.orders = {1, 0, 4};
    song.patterns.emplace_back(3, 2);
    song.patterns.emplace_back(2, 2);
    song.patterns[0].at(0, 0, 2) = {97, 129, 0x40, 0x0F, 0x03};
    song.patterns[0].at(1, 1, 2) = {96, 128, 0, 0, 0};
    Module* m = loadSong(writeSong(song));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->channelCount, 2);
    EXPECT_EQ(m->songLength, 3);
    EXPECT_EQ(m->defaultSpeed, 8);
    EXPECT_EQ(m->defaultTempo, 109);
    EXPECT_EQ(m->defaultGlobalVolume, 64);
    EXPECT_EQ(m->patternsReferenced, 5);
    EXPECT_EQ(m->patternSlots, 5);
    EXPECT_EQ(m->patterns[0].rows, 3);
    const Cell& keyOff = m->patterns[0].cells[0];
    EXPECT_EQ(keyOff.note, 255);
    EXPECT_EQ(keyOff.instrument, 0);
    EXPECT_EQ(keyOff.volume, 0x40);
    EXPECT_EQ(keyOff.parameter, 0x03);
    EXPECT_EQ(m->patterns[0].cells[3].note, 96);
    EXPECT_EQ(m->patterns[0].cells[3].instrument, 128);
    for (int slot = 2; slot < 5; ++slot) {
        EXPECT_EQ(m->patterns[slot].rows, 64);
        EXPECT_EQ(m->patterns[slot].cells, nullptr);  // reads as empty cells
    }
    EXPECT_TRUE(freeModule(m));
    EXPECT_FALSE(freeModule(nullptr));
}

// Unpacked cells: a zero first byte is note 0 followed by four bytes; 0x80 alone is empty.
TEST(MusicLoader, DecodesPackedAndPlainCells) {
    XmSong song;
    song.channels = 2;
    song.patterns.emplace_back(1, 2);
    std::vector<uint8_t> bytes = writeSong(song);
    // Replace the packed data (0x80 0x80) with a plain cell and an empty one.
    const size_t dataAt = 1 + 60 + 276 + 9;
    ASSERT_EQ(bytes[dataAt], 0x80);
    const uint8_t plain[] = {0x00, 3, 0x20, 0x0C, 0x30, 0x80};
    bytes.erase(bytes.begin() + long(dataAt), bytes.begin() + long(dataAt) + 2);
    bytes.insert(bytes.begin() + long(dataAt), plain, plain + 6);
    Module* m = loadSong(bytes);
    ASSERT_NE(m, nullptr);
    const Cell* c = m->patterns[0].cells;
    EXPECT_EQ(c[0].note, 0);
    EXPECT_EQ(c[0].instrument, 3);
    EXPECT_EQ(c[0].volume, 0x20);
    EXPECT_EQ(c[0].effect, 0x0C);
    EXPECT_EQ(c[0].parameter, 0x30);
    EXPECT_EQ(c[1].note | c[1].instrument | c[1].volume | c[1].effect | c[1].parameter, 0);
    freeModule(m);
}

TEST(MusicLoader, SampleHeadersBecomeSampleUnits) {
    struct Case {
        uint8_t type;
        uint32_t loopStart, loopLength;
        uint32_t length, wantStart, wantLength;
        uint8_t wantMode;
    };
    const Case cases[] = {
        {0x10, 200, 0, 500, 0, 500, kLoopNone},       // no loop
        {0x11, 200, 0, 500, 0, 500, kLoopNone},       // an empty forward loop is no loop
        {0x11, 200, 100, 500, 100, 50, kLoopForward},  // halved for 16 bits
        {0x13, 200, 100, 500, 100, 50, kLoopPingPong}, // both loop bits: ping-pong
        {0x12, 200, 100, 500, 0, 500, kLoopNone},      // the ping-pong bit alone is no loop
        {0x11, 900, 400, 500, 450, 50, kLoopForward},  // a loop past the data is cut at its end
    };
    for (const Case& c : cases) {
        XmSong song;
        song.patterns.emplace_back(1, 1);
        XmInstrument ins = simpleInstrument(std::vector<int16_t>(500, 7), c.type);
        ins.samples[0].loopStartBytes = c.loopStart;
        ins.samples[0].loopLengthBytes = c.loopLength;
        song.instruments.push_back(ins);
        Module* m = loadSong(writeSong(song));
        ASSERT_NE(m, nullptr) << int(c.type);
        const Sample& s = *m->instruments[0].samples[0];
        EXPECT_EQ(s.length, c.length) << int(c.type);
        EXPECT_EQ(s.loopStart, c.wantStart) << int(c.type);
        EXPECT_EQ(s.loopLength, c.wantLength) << int(c.type);
        EXPECT_EQ(s.loopMode, c.wantMode) << int(c.type);
        EXPECT_EQ(s.bits, 16);
        EXPECT_EQ(s.rawType, c.type);
        EXPECT_EQ(m->instruments[0].samples[1], &emptySample);
        freeModule(m);
    }
}

TEST(MusicLoader, DecodesDeltasAndFixesLoopEnds) {
    XmSong song;
    song.patterns.emplace_back(1, 1);
    // 8-bit deltas 0x10, 0xF0 decode to 4096, 0.
    song.instruments.push_back(simpleInstrument({0x10, 0x00}, 0x00));
    XmInstrument forward = simpleInstrument({100, 200, 300, 400}, 0x11);
    forward.samples[0].loopStartBytes = 2;
    forward.samples[0].loopLengthBytes = 4;
    song.instruments.push_back(forward);
    XmInstrument pingPong = forward;
    pingPong.samples[0].type = 0x13;
    song.instruments.push_back(pingPong);
    Module* m = loadSong(writeSong(song));
    ASSERT_NE(m, nullptr);
    const int16_t* eight = m->instruments[0].samples[0]->data;
    EXPECT_EQ(eight[0], 4096);
    EXPECT_EQ(eight[1], 0);
    EXPECT_EQ(eight[2], 0);  // zero padding
    const int16_t* f = m->instruments[1].samples[0]->data;
    EXPECT_EQ(f[3], 200);  // value past the loop end repeats the loop start
    const int16_t* p = m->instruments[2].samples[0]->data;
    EXPECT_EQ(p[3], 300);  // ping-pong repeats the loop's last value
    freeModule(m);
}

TEST(MusicLoader, InstrumentFieldsAndFadeout) {
    struct Case {
        uint16_t fadeout;
        uint16_t stored;
    };
    for (const Case& c : {Case{32767, 65534}, Case{40000, 14464}}) {
        XmSong song;
        song.patterns.emplace_back(1, 1);
        XmInstrument ins = simpleInstrument({1, 2});
        ins.fadeout = c.fadeout;
        ins.volume.points = {{0, 64}, {10, 0}};
        ins.volume.type = kEnvelopeOn;
        ins.panning.points = {{0, 32}};
        ins.panning.type = kEnvelopeOn;  // one point: off
        ins.keyMap[5] = 1;
        song.instruments.push_back(ins);
        song.instruments.push_back(XmInstrument{});  // no samples
        Module* m = loadSong(writeSong(song));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->instruments[0].fadeout, c.stored);
        EXPECT_EQ(m->instruments[0].volumeType, kEnvelopeOn);
        EXPECT_EQ(m->instruments[0].panningType, 0);
        EXPECT_EQ(m->instruments[0].keyMap[5], 1);
        EXPECT_EQ(m->instruments[1].sampleCount, 0);
        EXPECT_EQ(m->instruments[1].samples[15], &emptySample);
        freeModule(m);
    }
}

// Modules that break the player's limits are refused, not misread.
TEST(MusicLoader, RefusesModulesOutsideTheLimits) {
    struct Case {
        const char* what;
        void (*breakIt)(XmSong&);
    };
    const Case cases[] = {
        {"33 channels", [](XmSong& s) { s.channels = 33; }},
        {"song length 257", [](XmSong& s) { s.songLengthOverride = 257; }},
        {"restart 256", [](XmSong& s) { s.restart = 256; }},
        {"pattern header 10", [](XmSong& s) { s.patterns[0].headerLength = 10; }},
        {"sample header 41", [](XmSong& s) { s.instruments[0].sampleHeaderSize = 41; }},
        {"17 samples", [](XmSong& s) { s.instruments[0].sampleCountOverride = 17; }},
        {"note 98", [](XmSong& s) { s.patterns[0].cells[0].note = 98; }},
        {"tempo 0", [](XmSong& s) { s.tempo = 0; }},
        {"sample longer than the file", [](XmSong& s) { s.instruments[0].samples[0].lengthBytes = 100000; }},
        {"more patterns than bytes", [](XmSong& s) { s.patternCountOverride = 60000; }},
        {"imported sample with an empty loop",
         [](XmSong& s) {
             XmSample& sm = s.instruments[0].samples[0];
             sm.type = 0x31;
             sm.lengthBytes = 1000;
             sm.values.assign(500, 0);
             sm.loopStartBytes = 200;
         }},
    };
    for (const Case& c : cases) {
        XmSong song;
        song.patterns.emplace_back(2, 1);
        song.instruments.push_back(simpleInstrument({1, 2, 3}));
        Module* good = loadSong(writeSong(song));
        ASSERT_NE(good, nullptr);
        freeModule(good);
        c.breakIt(song);
        EXPECT_EQ(loadSong(writeSong(song)), nullptr) << c.what;
    }
}

// Every truncation of a module is refused without reading past its bytes: each cut
// loses cells, instrument fields or sample data that the module needs.
TEST(MusicLoader, TruncatedModulesAreRefused) {
    XmSong song;
    song.channels = 3;
    song.patterns.emplace_back(4, 3);
    song.patterns[0].at(1, 2, 3) = {49, 1, 0x30, 4, 0x44};
    XmInstrument ins = simpleInstrument(std::vector<int16_t>(64, 100), 0x11);
    ins.samples[0].loopLengthBytes = 32;
    song.instruments.push_back(ins);
    const std::vector<uint8_t> full = writeSong(song);
    Module* whole = loadSong(full);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->instruments[0].samples[0]->length, 64u);
    EXPECT_EQ(whole->instruments[0].samples[0]->data[63], 100);
    freeModule(whole);
    for (size_t n = 1; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        Module* m = loadSong(cut);
        EXPECT_EQ(m, nullptr) << "cut to " << n << " of " << full.size() << " bytes";
        freeModule(m);
    }
}

// XM allows 256 orders, and the player walks all of them before it counts a loop.
TEST(MusicLoader, PlaysAll256Orders) {
    XmSong song;
    song.speed = 1;
    song.orders.assign(256, 0);
    song.orders[255] = 1;
    song.patterns.emplace_back(1, 1);
    song.patterns.emplace_back(1, 1);
    PlayedSong played(song);
    ASSERT_NE(played.m, nullptr);
    EXPECT_EQ(played.m->songLength, 256);
    EXPECT_EQ(played.m->patternsReferenced, 2);
    for (int t = 0; t < 255; ++t) played.tick();
    EXPECT_EQ(played.m->order, 254);
    EXPECT_EQ(played.m->loopCount, 0);
    played.tick();
    EXPECT_EQ(played.m->order, 255);
    EXPECT_EQ(played.m->loopCount, 1);
}

// An envelope's ticks must rise: with a falling tick the stepper would wait for a tick
// that never comes and keep adding its step. Such an envelope is turned off; equal ticks
// are a segment of no width and stay.
TEST(MusicLoader, EnvelopesWhoseTicksFallAreTurnedOff) {
    struct Case {
        const char* what;
        std::vector<EnvelopePoint> points;
        uint8_t wantType;
    };
    const Case cases[] = {
        {"rising", {{0, 64}, {10, 0}, {15, 64}}, kEnvelopeOn},
        {"equal ticks", {{0, 64}, {10, 0}, {10, 64}}, kEnvelopeOn},
        {"falling", {{0, 64}, {10, 0}, {5, 64}}, 0},
        {"falling at the start", {{4, 64}, {0, 0}}, 0},
    };
    for (const Case& c : cases) {
        XmSong song = oneChannelSong(64, 1);
        XmInstrument& ins = song.instruments[0];
        ins.volume.points = c.points;
        ins.volume.type = kEnvelopeOn;
        ins.panning.points = c.points;
        ins.panning.type = kEnvelopeOn;
        song.patterns[0].cells[0] = {49, 1, 0, 0, 0};
        PlayedSong played(song);
        ASSERT_NE(played.m, nullptr) << c.what;
        EXPECT_EQ(played.m->instruments[0].volumeType, c.wantType) << c.what;
        EXPECT_EQ(played.m->instruments[0].panningType, c.wantType) << c.what;
        for (int t = 0; t < 64; ++t) {
            played.tick();
            const Channel& ch = played.channel(0);
            ASSERT_GE(ch.volumeEnvelope.value, 0) << c.what << " tick " << t;
            ASSERT_LE(ch.volumeEnvelope.value, 64) << c.what << " tick " << t;
            ASSERT_GE(ch.voice->volume, 0) << c.what << " tick " << t;
            ASSERT_LE(ch.voice->volume, 127) << c.what << " tick " << t;
        }
    }
}

// The first sample of an instrument flagged for import keeps its header loop for the
// import to bound. When it also carries data of its own, a loop that does not lie inside
// that data gets no loop-end fix-up, also when start plus length passes 2^32.
TEST(MusicLoader, ImportCandidateLoopOutsideItsDataIsLeftAlone) {
    struct Case {
        uint8_t type;
        uint32_t loopStart, loopLength;
    };
    const Case cases[] = {
        {0x21, 0xFFFFFFF0u, 0x20},  // forward: the wrapped end would read 4 GB past the data
        {0x23, 0xFFFFFFF0u, 0x10},  // ping-pong: the wrapped end is 0
        {0x21, 40, 30},             // simply past the end
    };
    for (const Case& c : cases) {
        XmSong song;
        song.patterns.emplace_back(1, 1);
        XmInstrument ins = simpleInstrument(std::vector<int16_t>(64, 5), c.type);  // 8-bit: 5 * 256
        ins.samples[0].loopStartBytes = c.loopStart;
        ins.samples[0].loopLengthBytes = c.loopLength;
        song.instruments.push_back(ins);
        Module* m = loadSong(writeSong(song));
        ASSERT_NE(m, nullptr) << int(c.type);
        const Sample& s = *m->instruments[0].samples[0];
        EXPECT_EQ(s.length, 64u);
        EXPECT_EQ(s.loopStart, c.loopStart);
        EXPECT_EQ(s.loopLength, c.loopLength);
        EXPECT_EQ(s.data[16], 1280);
        EXPECT_EQ(s.data[63], 1280);
        EXPECT_EQ(s.data[64], 0);  // the padding after the data is untouched
        freeModule(m);
    }
}

}  // namespace
