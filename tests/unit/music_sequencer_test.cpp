// Row and tick processing: every effect's channel state tick by tick, and the row clock's
// jumps, breaks, loops and delays.
#include "music/modulators.h"
#include "music_test_support.h"

#include <vector>

namespace {

// Names the channel or module field that an effect case samples after each tick.
enum Field { kVolume, kPeriod, kPeriodDelta, kPan, kVolumeDelta, kGlobalVolume };

// Reads the chosen field. kGlobalVolume is the one field read from the module rather than from the
// channel.
int fieldOf(Field f, const Channel& c, const Module& m) {
    switch (f) {
        case kVolume: return c.volume;
        case kPeriod: return c.period;
        case kPeriodDelta: return c.periodDelta;
        case kPan: return c.pan;
        case kVolumeDelta: return c.volumeDelta;
        case kGlobalVolume: return m.globalVolume;
    }
    return 0;
}

// A note 49 (period 4608 in linear mode) with instrument 1 on row 0, and the effect.
struct EffectCase {
    const char* what;
    uint8_t volumeByte, effect, parameter;
    Field field;
    std::vector<int> perTick;  // the field after ticks 0, 1, 2, ...
    // Song flags for the case. Every case keeps the default 1 except the period-table arpeggio,
    // which passes 0.
    int16_t flags = 1;
};

TEST(MusicSequencer, EffectsTickByTick) {
    const EffectCase cases[] = {
        {"volume column slide down", 0x65, 0, 0, kVolume, {59, 54, 49, 44, 39, 34}},
        {"volume column slide up", 0x73, 0xC, 0x20, kVolume, {32, 35, 38}},
        {"volume column set", 0x30, 0, 0, kVolume, {32, 32}},
        {"arpeggio linear", 0, 0x0, 0x47, kPeriodDelta, {0, 256, 448, 0, 256, 448}},
        {"arpeggio period table", 0, 0x0, 0x47, kPeriodDelta, {0, -354, -570, 0}, 0},
        {"portamento up", 0, 0x1, 0x10, kPeriod, {4608, 4544, 4480}},
        {"portamento down", 0, 0x2, 0x02, kPeriod, {4608, 4616, 4624}},
        {"vibrato", 0, 0x4, 0x4F, kPeriodDelta, {0, 0, -44, -84}},
        {"tremolo on the sine", 0x30, 0x7, 0x8F, kVolumeDelta, {0, 0, 32}},
        {"set panning", 0, 0x8, 0x40, kPan, {64, 64}},
        {"volume slide up", 0x30, 0xA, 0x20, kVolume, {32, 34, 36}},
        {"volume slide down", 0x30, 0xA, 0x03, kVolume, {32, 29, 26}},
        {"set volume above 64", 0, 0xC, 0x80, kVolume, {128, 128}},
        {"global volume", 0, 0x10, 0x20, kGlobalVolume, {32, 32}},
        {"global volume slide", 0, 0x11, 0x03, kGlobalVolume, {64, 61, 58}},
        {"panning slide", 0, 0x19, 0x20, kPan, {128, 130, 132}},
        {"multi-retrigger -1 every 2", 0, 0x1B, 0x12, kVolume, {64, 64, 63, 63, 62}},
        {"multi-retrigger x2/3", 0x40, 0x1B, 0x61, kVolume, {48, 32, 21}},
        {"tremor on 3 off 2", 0, 0x1D, 0x21, kVolumeDelta, {0, 0, 0, -64, -64, 0}},
        {"extra fine portamento up", 0, 0x21, 0x12, kPeriod, {4606, 4606}},
        {"extra fine portamento down", 0, 0x21, 0x23, kPeriod, {4611, 4611}},
        {"fine portamento up", 0, 0xE, 0x12, kPeriod, {4600, 4600}},
        {"fine portamento down", 0, 0xE, 0x23, kPeriod, {4620, 4620}},
        {"coarse panning", 0, 0xE, 0x83, kPan, {48, 48}},
        {"fine volume up", 0x30, 0xE, 0xA2, kVolume, {34, 34}},
        {"fine volume down", 0x30, 0xE, 0xB2, kVolume, {30, 30}},
        {"note cut", 0, 0xE, 0xC2, kVolume, {64, 64, 0, 0}},
    };
    // Each case plays a two-row song at speed 6 with note 49 and its effect on row 0. The lists
    // show which effects act on tick 0: the volume-column slide 0x65 already takes 64 to 59 there,
    // while effect A leaves tick 0 alone. Arpeggio 0x47 cycles 0, +4 and +7 semitones, which is
    // 256 and 448 in linear mode. Portamento 0x10 moves 64 a tick, fine portamento E12 moves 8
    // once, and extra fine 21 12 moves 2 once.
    for (const EffectCase& c : cases) {
        XmSong song = oneChannelSong(2, 6);
        song.flags = c.flags;
        song.patterns[0].cells[0] = {49, 1, c.volumeByte, c.effect, c.parameter};
        PlayedSong played(song);
        std::vector<int> got;
        for (size_t t = 0; t < c.perTick.size(); ++t) {
            played.tick();
            got.push_back(fieldOf(c.field, played.channel(0), *played.m));
        }
        EXPECT_EQ(got, c.perTick) << c.what;
    }
}

// Row 1's tone portamento sets only the target and keeps the sounding note without a trigger. Tick
// 1 then moves it by 4 * 0x10 = 64, to 4544. On row 2 the volume-column portamento reaches note
// 61's period, linearPeriod(60, 0), with no trigger and portaSpeed 0x50.
TEST(MusicSequencer, TonePortamentoKeepsTheSoundingNote) {
    XmSong song = oneChannelSong(4, 2);
    song.patterns[0].cells[0] = {49, 1, 0, 0, 0};
    song.patterns[0].cells[1] = {53, 0, 0, 0x3, 0x10};    // slide towards note 53 (4352)
    song.patterns[0].cells[2] = {61, 0, 0xF5, 0, 0};       // volume-column portamento: jumps
    PlayedSong played(song);
    played.tick();
    played.tick();
    played.tick();  // row 1, tick 0: only the target is set
    Channel& c = played.channel(0);
    EXPECT_EQ(c.period, 4608);
    EXPECT_EQ(c.portaTarget, 4352);
    EXPECT_EQ(c.flags & kFlagTrigger, 0);
    played.tick();
    EXPECT_EQ(c.period, 4544);
    played.tick();  // row 2
    EXPECT_EQ(c.period, linearPeriod(60, 0));
    EXPECT_EQ(c.flags & kFlagTrigger, 0);
    EXPECT_EQ(c.portaSpeed, 0x50);
}

// Row and order visited at tick 0 of each of the first `rows` rows.
std::vector<std::pair<int, int>> rowsVisited(PlayedSong& played, int rows) {
    std::vector<std::pair<int, int>> visited;
    while (int(visited.size()) < rows) {
        if (played.m->tick == 0) {
            played.tick();
            visited.emplace_back(played.m->order, played.m->row);
        } else {
            played.tick();
        }
    }
    return visited;
}

// Break parameters read as decimal digits: 0x10 is row 10 and 0x32 is row 32. A jump past the
// three orders goes to order 0. Breaks to row 64, or to row 50 of the 40-row pattern 1, land on
// row 0. When a row holds both effects, the jump's order is used, and the break's row is kept only
// when the break is in the later channel.
TEST(MusicSequencer, BreaksAndJumps) {
    struct Case {
        const char* what;
        Cell first, second;  // channels 0 and 1 of row 0, order 0
        std::pair<int, int> next;
    };
    const Case cases[] = {
        {"jump then break: jump's order, break's row", {0, 0, 0, 0xB, 2}, {0, 0, 0, 0xD, 0x10}, {2, 10}},
        {"break then jump: jump's order, row 0", {0, 0, 0, 0xD, 0x10}, {0, 0, 0, 0xB, 2}, {2, 0}},
        {"jump beyond the song", {0, 0, 0, 0xB, 9}, {}, {0, 0}},
        {"break 64 is row 0", {0, 0, 0, 0xD, 0x64}, {}, {1, 0}},
        {"break to row 32", {0, 0, 0, 0xD, 0x32}, {}, {1, 32}},
        {"break past the pattern's rows", {0, 0, 0, 0xD, 0x50}, {}, {1, 0}},
    };
    for (const Case& c : cases) {
        XmSong song;
        song.channels = 2;
        song.speed = 1;
        song.orders = {0, 1, 2};
        song.patterns.emplace_back(64, 2);
        song.patterns.emplace_back(40, 2);
        song.patterns.emplace_back(64, 2);
        song.patterns[0].at(0, 0, 2) = c.first;
        song.patterns[0].at(0, 1, 2) = c.second;
        PlayedSong played(song);
        const auto visited = rowsVisited(played, 2);
        EXPECT_EQ(visited[1], c.next) << c.what;
    }
}

// E60 marks row 4 as the loop start, and E62 on row 10 goes back twice. Rows 4 to 10 therefore
// play three times: 16 rows plus 14 repeats. The volume column 0x10 + row sets the volume to the
// row number, which indexes plays.
TEST(MusicSequencer, PatternLoopPlaysRowsThreeTimes) {
    XmSong song = oneChannelSong(16, 1);
    song.patterns[0].cells[4] = {0, 0, 0, 0xE, 0x60};
    song.patterns[0].cells[10] = {0, 0, 0, 0xE, 0x62};
    for (int row = 0; row < 16; ++row) song.patterns[0].cells[size_t(row)].volume = uint8_t(0x10 + row);
    PlayedSong played(song);
    int plays[16] = {};
    for (int t = 0; t < 16 + 14; ++t) {
        played.tick();  // speed 1: a row a tick; the volume column names the row played
        plays[played.channel(0).volume] += 1;
    }
    for (int row = 0; row < 16; ++row) EXPECT_EQ(plays[row], row >= 4 && row <= 10 ? 3 : 1) << row;
}

// A row that loops back keeps its own effects on all of its ticks; the loop only chooses
// the next row. Speed 3; the volume column slides run on every tick of their row.
TEST(MusicSequencer, LoopingRowKeepsItsEffectsOnLaterTicks) {
    struct Case {
        const char* what;
        std::vector<Cell> rows;     // one channel
        std::vector<int> perTick;  // the volume after each tick
    };
    // In the first case, row 1 slides down 2 a tick (32 to 30, 28, 26), and E61 sends play back to
    // row 0 once. In the second case, row 0's slide up stays at 64, and the loop back to row 1
    // must not replay it, so each pass starts again from 32.
    const Case cases[] = {
        {"loop to row 0",
         {{49, 1, 0x30, 0xE, 0x60}, {0, 0, 0x62, 0xE, 0x61}, {}},
         {32, 32, 32, 30, 28, 26, 32, 32, 32, 30, 28, 26, 26}},
        {"loop to row 1: row 0's slide must not run",
         {{49, 1, 0x7F, 0, 0}, {0, 0, 0x30, 0xE, 0x60}, {0, 0, 0x63, 0xE, 0x61}},
         {64, 64, 64, 32, 32, 32, 29, 26, 23, 32, 32, 32, 29, 26, 23}},
    };
    for (const Case& c : cases) {
        XmSong song = oneChannelSong(int(c.rows.size()), 3);
        song.patterns[0].cells = c.rows;
        PlayedSong played(song);
        std::vector<int> got;
        for (size_t t = 0; t < c.perTick.size(); ++t) {
            played.tick();
            got.push_back(played.channel(0).volume);
        }
        EXPECT_EQ(got, c.perTick) << c.what;
    }
}

// EE2 plays row 0 twice more, so at speed 8 the row lasts 3 * 8 = 24 ticks. Row 1's A10 then
// raises the volume, set to 0 by 0x10, by 1 a tick.
TEST(MusicSequencer, PatternDelayStretchesTheRow) {
    XmSong song = oneChannelSong(2, 8);
    song.patterns[0].cells[0] = {49, 1, 0x10, 0xE, 0xE2};
    song.patterns[0].cells[1] = {0, 0, 0, 0xA, 0x10};
    PlayedSong played(song);
    int ticksOnRow0 = 0;
    while (played.m->row == 0 && played.m->order == 0 && played.m->loopCount == 0) {
        played.tick();
        if (played.m->row == 0) ++ticksOnRow0;
        if (played.m->tick == 0) break;
    }
    EXPECT_EQ(ticksOnRow0, 24);
    // Row 1's volume slide runs on all 7 of its later ticks.
    for (int t = 0; t < 8; ++t) played.tick();
    EXPECT_EQ(played.channel(0).volume, 7);
}

// ED3 holds the note until tick 3. Before then there is no trigger and no sample, and the channel
// keeps its zeroed volume. On tick 3 the note starts with volume 16 from 0x20 and period 4608. ED6
// names a tick that a speed-6 row never reaches, so that note never sounds.
TEST(MusicSequencer, NoteDelayTriggersOnItsTick) {
    XmSong song = oneChannelSong(2, 6);
    song.patterns[0].cells[0] = {49, 1, 0x20, 0xE, 0xD3};
    PlayedSong played(song);
    Channel& c = played.channel(0);
    for (int t = 0; t < 3; ++t) {
        played.tick();
        EXPECT_EQ(c.flags & kFlagTrigger, 0) << t;
        EXPECT_EQ(c.voice->sample, nullptr) << t;
        EXPECT_EQ(c.volume, 0) << t;  // the volume of before the row
    }
    played.tick();
    EXPECT_NE(c.flags & kFlagTrigger, 0);
    EXPECT_EQ(c.volume, 16);
    EXPECT_EQ(c.period, 4608);
    EXPECT_NE(c.voice->sample, nullptr);

    XmSong late = oneChannelSong(2, 6);
    late.patterns[0].cells[0] = {49, 1, 0, 0xE, 0xD6};
    PlayedSong never(late);
    for (int t = 0; t < 6; ++t) never.tick();
    EXPECT_EQ(never.channel(0).voice->sample, nullptr);
}

// Runs once without and once with a volume envelope. Without one, key-off silences the channel at
// once and fadeVolume stays at 65536. With the sustained envelope, the value is held at point 1's
// 32 until key-off releases it towards 0. fadeVolume then drops 2000 a tick, reaching 65536 - 6000
// after three ticks.
TEST(MusicSequencer, KeyOffWithAndWithoutEnvelope) {
    for (bool envelope : {false, true}) {
        XmSong song = oneChannelSong(4, 3);
        if (envelope) {
            XmInstrument& ins = song.instruments[0];
            ins.volume.points = {{0, 64}, {4, 32}, {8, 0}};
            ins.volume.type = kEnvelopeOn | kEnvelopeSustain;
            ins.volume.sustain = 1;
            ins.fadeout = 1000;  // 2000 a tick
        }
        song.patterns[0].cells[0] = {49, 1, 0, 0, 0};
        song.patterns[0].cells[2] = {kKeyOff, 0, 0, 0, 0};
        PlayedSong played(song);
        Channel& c = played.channel(0);
        for (int t = 0; t < 6; ++t) played.tick();
        if (envelope) {
            EXPECT_EQ(c.volumeEnvelope.value, 32);  // held at the sustain point
        }
        played.tick();  // the key-off row
        EXPECT_EQ(c.noteOff, 1);
        if (!envelope) {
            EXPECT_EQ(c.volumeEnvelope.value, 0);  // silent at once
            EXPECT_EQ(c.voice->volume, 0);
            EXPECT_EQ(c.fadeVolume, 65536);
        } else {
            EXPECT_EQ(c.fadeVolume, 65536 - 2000);
            played.tick();
            played.tick();
            EXPECT_EQ(c.volumeEnvelope.value, 16);  // released: falls towards 0
            EXPECT_EQ(c.fadeVolume, 65536 - 6000);
        }
    }
}

// Instrument 9 is not in the song, so the voice gets emptySample, and one mix call stops it.
TEST(MusicSequencer, UnknownInstrumentPlaysTheSilentSample) {
    XmSong song = oneChannelSong(2, 2);
    song.patterns[0].cells[0] = {49, 9, 0, 0, 0};
    PlayedSong played(song);
    played.tick();
    EXPECT_EQ(played.channel(0).voice->sample, &emptySample);
    float span[16] = {};
    mixVoices(span, 8);
    EXPECT_EQ(played.channel(0).voice->sample, nullptr);  // stopped at once
}

// The offset counts 256 values a unit, so 0x02 starts at 512. On row 2, 0x04 gives 1024, which
// lies beyond the loop. The existing voice is kept and set back to position 0 rather than
// triggered.
TEST(MusicSequencer, SampleOffsetBeyondTheLoopRestarts) {
    XmSong song = oneChannelSong(3, 1);
    song.patterns[0].cells[0] = {49, 1, 0, 0x9, 0x02};  // 512: inside
    song.patterns[0].cells[2] = {49, 1, 0, 0x9, 0x04};  // 1024: beyond the 1000-value loop
    PlayedSong played(song);
    played.tick();
    EXPECT_EQ(played.channel(0).voice->position, 512u);
    played.tick();
    Voice* first = played.channel(0).voice;
    first->position = 700;
    played.tick();
    EXPECT_EQ(played.channel(0).voice, first);  // no trigger, same voice
    EXPECT_EQ(first->position, 0u);
}

// With orders {0, 0} and restart 1, play returns to order 1 after the last order, not to order 0,
// and counts one loop.
TEST(MusicSequencer, SongEndCountsALoopAndRestarts) {
    XmSong song = oneChannelSong(2, 1);
    song.orders = {0, 0};
    song.restart = 1;
    PlayedSong played(song);
    const auto visited = rowsVisited(played, 5);
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(played.m->loopCount, 1);
}

}  // namespace
