// Periods in both frequency modes, waveforms, envelopes and the channel modulators.
#include "music/modulators.h"
#include "music/module.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The expected linear periods fit 7680 minus 64 per note minus half the finetune. Because -1 / 2
// truncates to 0, finetune -1 gives the same 4608 as finetune 0. Note 60 at -16 gives 7680 - 3840
// + 8 = 3848. In table mode each octave halves the period (1712 at note 48, 856 at note 60), and
// finetune moves the value towards a neighbouring note.
TEST(MusicPeriods, LinearAndTable) {
    struct Case {
        bool linear;
        int note, finetune, period;
    };
    const Case cases[] = {
        {true, 48, 0, 4608},  {true, 60, -16, 3848}, {true, 48, -1, 4608},  {true, 0, 0, 7680},
        {false, 48, 0, 1712}, {false, 60, 0, 856},   {false, 49, 0, 1615},  {false, 48, 127, 1616},
        {false, 48, -128, 1813}, {false, 0, -64, 28161},  // note 0 takes the upper neighbour
    };
    for (const Case& c : cases) {
        const int32_t p = c.linear ? linearPeriod(c.note, c.finetune) : amigaPeriod(c.note, c.finetune);
        EXPECT_EQ(p, c.period) << (c.linear ? "linear " : "table ") << c.note << " " << c.finetune;
    }
}

// Positions are signed and span one cycle, from -32 to 31. The sine rows give a magnitude: 255 at
// both 16 and -16, 181 at 8, and 0 at 0 and -32. The ramp climbs 8 a step, so 31 gives 248. The
// square gives 255 at the position checked.
TEST(MusicWaveforms, SineRampSquare) {
    struct Case {
        int waveform;
        int8_t position;
        int value;
    };
    const Case cases[] = {{0, 16, 255}, {0, 0, 0}, {0, -32, 0}, {0, 8, 181}, {0, -16, 255},
                          {1, 0, 0},    {1, 31, 248}, {1, -1, 7}, {1, -32, 255}, {2, -5, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(waveformValue(c.waveform, c.position), c.value) << c.waveform << " " << int(c.position);
}

// On the square wave the delta takes the opposite sign of the position's half: position 5 gives
// -116 and position -3 gives +116. Each step also sets kFlagFrequency.
TEST(MusicModulators, VibratoSquareDepth15) {
    Channel c{};
    c.waveControl = 2;
    c.vibratoDepth = 15;
    c.vibratoPosition = 5;
    stepVibrato(&c);
    EXPECT_EQ(c.periodDelta, -116);
    EXPECT_EQ(c.flags, kFlagFrequency);
    c.vibratoPosition = -3;
    stepVibrato(&c);
    EXPECT_EQ(c.periodDelta, 116);
    c.vibratoPosition = 28;
    c.vibratoSpeed = 6;
    // 28 + 6 = 34 runs past 31 and wraps by the 64-step cycle to -30.
    advanceVibrato(&c);
    EXPECT_EQ(c.vibratoPosition, -30);
}

TEST(MusicModulators, AutoVibratoShapesAndSweep) {
    struct Case {
        uint8_t type;
        int position, delta;
    };
    // Depth 64: periodDelta = w exactly.
    const Case cases[] = {{0, 64, 63}, {0, 192, -63}, {1, 10, 64}, {1, 200, -64},
                          {2, 0, 0},   {2, 64, -32},  {3, 64, 32}, {7, 64, 0}};
    // Whatever the type, each call advances the position by the rate modulo 256. Type 7 is outside
    // the shapes and gives no delta.
    for (const Case& c : cases) {
        Instrument ins{};
        ins.autoVibratoType = c.type;
        ins.autoVibratoDepth = 64;
        ins.autoVibratoRate = 200;
        Channel ch{};
        ch.autoVibratoPosition = c.position;
        stepAutoVibrato(&ch, ins);
        EXPECT_EQ(ch.periodDelta, c.delta) << int(c.type) << " " << c.position;
        EXPECT_EQ(ch.autoVibratoPosition, (c.position + 200) % 256);
        EXPECT_EQ(ch.flags, kFlagFrequency);
    }
    // A sweep scales the depth in over its ticks.
    Instrument ins{};
    ins.autoVibratoType = 1;
    ins.autoVibratoDepth = 64;
    ins.autoVibratoSweep = 4;
    Channel ch{};
    std::vector<int> deltas;
    // With sweep 4 the depth grows by a quarter a tick: the first call gives 0, then 16, 32 and
    // 48. From the fifth call on it gives the full 64.
    for (int t = 0; t < 6; ++t) {
        ch.periodDelta = 0;
        stepAutoVibrato(&ch, ins);
        deltas.push_back(ch.periodDelta);
    }
    EXPECT_EQ(deltas, (std::vector<int>{0, 16, 32, 48, 64, 64}));
}

TEST(MusicModulators, TremoloStaysInsideTheVolumeRange) {
    Channel c{};
    c.volume = 60;
    c.tremoloDepth = 15;
    c.tremoloSpeed = 8;
    c.tremoloPosition = 16;  // sine peak, positive half: limited to 64 - volume
    stepTremolo(&c);
    EXPECT_EQ(c.volumeDelta, 4);
    EXPECT_EQ(c.tremoloPosition, 24);
    // On the negative half the delta is limited to -volume, so volume 10 gives -10. The position
    // still moves on by the speed, from -16 to -8.
    c.volume = 10;
    c.tremoloPosition = -16;
    stepTremolo(&c);
    EXPECT_EQ(c.volumeDelta, -10);
    EXPECT_EQ(c.tremoloPosition, -8);
}

// Three ticks sound, the next two are silenced by a delta of -volume, and the sixth tick starts
// the cycle again.
TEST(MusicModulators, TremorOnThreeOffTwo) {
    Channel c{};
    c.volume = 40;
    c.tremorOn = 3;
    c.tremorOff = 2;
    std::vector<int> deltas;
    for (int t = 0; t < 6; ++t) {
        c.volumeDelta = 0;
        stepTremor(&c);
        deltas.push_back(c.volumeDelta);
    }
    EXPECT_EQ(deltas, (std::vector<int>{0, 0, 0, -40, -40, 0}));
}

// Each step moves the period by 4 times the speed (16 here) and clamps at the target. 4016 + 16
// would pass 4030, so the period stops at 4030. With the target below, the period moves down by 16
// to 4014.
TEST(MusicModulators, TonePortamentoStopsAtTheTarget) {
    Channel c{};
    c.period = 4000;
    c.portaTarget = 4030;
    c.portaSpeed = 4;
    stepTonePortamento(&c);
    EXPECT_EQ(c.period, 4016);
    stepTonePortamento(&c);
    EXPECT_EQ(c.period, 4030);
    c.portaTarget = 3990;
    stepTonePortamento(&c);
    EXPECT_EQ(c.period, 4014);
    EXPECT_EQ(c.flags, kFlagFrequency);
}

// Builds an instrument whose volume envelope holds the given points, and a channel whose envelope
// value starts at 64. step() runs one envelope tick unless the envelope has stopped, then returns
// the integer value.
struct EnvelopeRun {
    Instrument ins{};
    Channel c{};
    explicit EnvelopeRun(std::vector<EnvelopePoint> points, uint8_t type = kEnvelopeOn) {
        for (size_t i = 0; i < points.size(); ++i) ins.volumeEnvelope[i] = points[i];
        ins.volumePoints = uint8_t(points.size());
        ins.volumeType = type;
        c.volumeEnvelope.value = 64;
    }
    int step() {
        if (!c.volumeEnvelope.stopped) stepEnvelope(&c, &c.volumeEnvelope, volumeShape(ins), kFlagVolume);
        return c.volumeEnvelope.value;
    }
};

TEST(MusicEnvelopes, TwoPointFallStopsAtTheEnd) {
    // The slope is (0 - 64) * 65536 / 10 = -419430 in 16.16 fixed point. The first step returns
    // the first point, 64. The second gives (4194304 - 419430) >> 16 = 57. After five decrements
    // value16 is 4194304 - 5 * 419430 = 2097154, whose value is 32.
    EnvelopeRun run({{0, 64}, {10, 0}});
    EXPECT_EQ(run.step(), 64);
    EXPECT_EQ(run.c.volumeEnvelope.step, -419430);
    EXPECT_EQ(run.step(), 57);
    for (int t = 2; t <= 5; ++t) run.step();
    EXPECT_EQ(run.c.volumeEnvelope.value16, 2097154);
    EXPECT_EQ(run.c.volumeEnvelope.value, 32);
    for (int t = 6; t <= 10; ++t) run.step();
    EXPECT_EQ(run.c.volumeEnvelope.value, 0);
    EXPECT_EQ(run.c.volumeEnvelope.stopped, 1);
    EXPECT_EQ(run.c.volumeEnvelope.tick, 10);  // the end does not advance the tick
    EXPECT_EQ(run.step(), 0);
}

TEST(MusicEnvelopes, SustainHoldsUntilKeyOff) {
    // The envelope rises to the sustain point (tick 2, value 64) and holds its tick there. After
    // noteOff it goes on to the last point at tick 4 and stops.
    EnvelopeRun run({{0, 0}, {2, 64}, {4, 0}}, kEnvelopeOn | kEnvelopeSustain);
    run.ins.volumeSustain = 1;
    std::vector<int> values;
    for (int t = 0; t < 5; ++t) values.push_back(run.step());
    EXPECT_EQ(values, (std::vector<int>{0, 32, 64, 64, 64}));
    EXPECT_EQ(run.c.volumeEnvelope.tick, 2);
    run.c.noteOff = 1;
    values.clear();
    for (int t = 0; t < 3; ++t) values.push_back(run.step());
    EXPECT_EQ(values, (std::vector<int>{64, 32, 0}));
    EXPECT_EQ(run.c.volumeEnvelope.stopped, 1);
}

TEST(MusicEnvelopes, LoopEndingOnTheLastPointNeverStops) {
    // The loop ends on the last point, so reaching tick 4 sends the envelope back to tick 0 and
    // the 0-32-64-32-0 shape repeats.
    EnvelopeRun run({{0, 0}, {2, 64}, {4, 0}}, kEnvelopeOn | kEnvelopeLoop);
    run.ins.volumeLoopStart = 0;
    run.ins.volumeLoopEnd = 2;
    std::vector<int> values;
    for (int t = 0; t < 9; ++t) values.push_back(run.step());
    EXPECT_EQ(values, (std::vector<int>{0, 32, 64, 32, 0, 32, 64, 32, 0}));
    EXPECT_EQ(run.c.volumeEnvelope.stopped, 0);
}

TEST(MusicEnvelopes, SetPosition) {
    struct Case {
        int position, value, index;
        uint8_t stopped;
    };
    // A position between points gives an interpolated value, and index names the next point.
    // Position 99 lies past the last point at 40, so the value stays 16, index equals the point
    // count 4, and the envelope is stopped.
    const Case cases[] = {{0, 64, 1, 0}, {5, 32, 1, 0}, {10, 0, 1, 0}, {25, 23, 2, 0}, {40, 16, 3, 0}, {99, 16, 4, 1}};
    for (const Case& c : cases) {
        EnvelopeRun run({{0, 64}, {10, 0}, {30, 32}, {40, 16}});
        setVolumeEnvelopePosition(&run.c, run.ins, c.position);
        EXPECT_EQ(run.c.volumeEnvelope.value, c.value) << c.position;
        EXPECT_EQ(run.c.volumeEnvelope.index, c.index) << c.position;
        EXPECT_EQ(run.c.volumeEnvelope.stopped, c.stopped) << c.position;
    }
}

}  // namespace
