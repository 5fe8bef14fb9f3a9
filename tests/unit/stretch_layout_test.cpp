// The stretch arithmetic: lengths, batches, the rounding-up helper, the crossfade level
// correction and the gain envelope.
#include "music/gain_envelope.h"
#include "music/stretch_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(StretchLayout, LengthsAndBatches) {
    struct Case {
        int frames, padded, outputFrames, readLimit, batches, finishedFrames;
    } cases[] = {
        {1580592, 1880592, 15048000, 1856592, 310, 14880000},  // the shipped song: 341.2 s
        {0, 300000, 2400000, 276000, 46, 2208000},             // no song: silence only
        {-5, 300000, 2400000, 276000, 46, 2208000},
    };
    for (const Case& c : cases) {
        StretchLayout layout;
        ASSERT_TRUE(planStretch(c.frames, 8.0f, &layout)) << c.frames;
        EXPECT_EQ(layout.paddedFrames, c.padded);
        EXPECT_EQ(layout.hop, 375);
        EXPECT_EQ(layout.outputFrames, c.outputFrames);
        EXPECT_EQ(layout.readLimit, c.readLimit);
        EXPECT_EQ(layout.batches, c.batches);
        EXPECT_EQ(layout.windows, 16 * c.batches);
        EXPECT_EQ(layout.finishedFrames, c.finishedFrames);
    }
    StretchLayout song;
    planStretch(1580592, 8.0f, &song);
    EXPECT_EQ(int64_t(song.outputFrames) * 8, 120384000);  // bytes handed to the audio device
    // Every window of the song but the last nine of the final batch reads the song.
    EXPECT_TRUE(windowIsFilled(song, 4950));
    EXPECT_FALSE(windowIsFilled(song, 4951));
}

TEST(StretchLayout, StretchesWithoutAUsableHopAreRefused) {
    StretchLayout layout;
    for (float stretch : {0.0f, -8.0f, NAN, INFINITY, 3001.0f}) EXPECT_FALSE(planStretch(1000, stretch, &layout)) << stretch;
    EXPECT_TRUE(planStretch(1000, 3000.0f, &layout));
    EXPECT_EQ(layout.hop, 1);
}

TEST(StretchLayout, CeilToInt) {
    struct Case {
        double x;
        int expected;
    } cases[] = {{2.0, 2}, {2.25, 3}, {0.0, 0}, {-1.5, 0}, {2507.456, 2508}, {400.0, 400}, {-3.0, -2}};
    for (const Case& c : cases) EXPECT_EQ(ceilToInt(c.x), c.expected) << c.x;
}

TEST(StretchLayout, CrossfadeCompensation) {
    double t[kHalfWindowFrames];
    fillCrossfadeCompensation(t);
    // The level curve 0.79 + 0.21 (3.0302 - 0.0158359 D - 2.22611 D^2) worked out once at
    // its ends (D = -1 and 1) and next to its middle (D = -1/2999 and 1/2999).
    EXPECT_NEAR(t[0], 0.962184439, 1e-12);
    EXPECT_NEAR(t[1499], 1.426343057, 1e-9);
    EXPECT_NEAR(t[1500], 1.426340839, 1e-9);
    EXPECT_NEAR(t[2999], 0.955533361, 1e-12);
}

TEST(GainEnvelope, ListedPoints) {
    const int end = 15048000;
    struct Probe {
        int frame;
        double gain;
    } probes[] = {
        {0, 3.0},         {1323000, 2.0}, {2646000, 1.0},  {4000000, 1.0},  {7210350, 1.5}, {7938000, 2.0},
        {10000000, 1.0},  {11245500, 2.0}, {14376600, 1.0}, {14641200, 0.5}, {14905800, 0.0}, {14905801, 0.0},
        {end - 1, 0.0},
    };
    GainEnvelope envelope{};
    size_t next = 0;
    for (int frame = 0; frame < end && next < std::size(probes); ++frame) {
        const double gain = nextEnvelopeGain(&envelope, end);
        if (frame != probes[next].frame) continue;
        EXPECT_NEAR(gain, probes[next].gain, 1e-12) << frame;
        ++next;
    }
    EXPECT_EQ(next, std::size(probes));
    EXPECT_EQ(gainEnvelopePoint(11, end).frame, end);
}

TEST(GainEnvelope, RunsOfGainsMatchTheFrameByFrameWalk) {
    // Runs of 3000 as the stretch asks for them, and odd lengths that end on and next to
    // the listed points.
    const int end = 15048000;
    GainEnvelope single{}, runs{};
    std::vector<double> gains;
    for (int length : {3000, 1, 2645999, 2, 3000, 7, 5292000}) {
        gains.assign(size_t(length), -1.0);
        nextEnvelopeGains(&runs, end, gains.data(), length);
        for (int i = 0; i < length; ++i) ASSERT_EQ(gains[size_t(i)], nextEnvelopeGain(&single, end)) << single.frame;
        EXPECT_EQ(runs.frame, single.frame);
        EXPECT_EQ(runs.segment, single.segment);
    }
    gains.assign(size_t(end - single.frame), -1.0);
    nextEnvelopeGains(&runs, end, gains.data(), int(gains.size()));
    for (double gain : gains) ASSERT_EQ(gain, nextEnvelopeGain(&single, end)) << single.frame;
}
