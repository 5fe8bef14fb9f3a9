// The music clock when the audio device stops answering during the show: it goes on from
// the last position the device gave, at the counter's pace, and never goes back.
#include "music/music_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;  // the counter's seconds between two readings

// A device that gives the music's position (lagging `lag` seconds behind the counter,
// in steps of its 1024-frame blocks) for `goodReads` readings, then no position at all.
struct FailingDevice {
    int goodReads;
    double lag;
    int reads = 0;
    bool position(double now, double* seconds) {
        if (reads++ >= goodReads) return false;
        const double blocks = (now - lag) * 44100.0 / 1024.0;
        *seconds = blocks > 0 ? double(int(blocks)) * 1024.0 / 44100.0 : 0.0;
        return true;
    }
};

}  // namespace

TEST(MusicClock, ADeviceThatFailsAfterNReadsLeavesTheClockRisingFromItsLastGoodPosition) {
    const struct {
        int goodReads;
        double startedAt;  // the counter's seconds at the start of playback
    } cases[] = {{0, 12.0}, {1, 12.0}, {7, 3.5}, {600, 100.0}};
    for (const auto& c : cases) {
        MusicClock clock;
        musicClockStart(&clock, 0.0, c.startedAt);
        FailingDevice device{c.goodReads, 0.05};
        double previous = 0.0, lastGood = 0.0, lastGoodAt = c.startedAt;
        for (int frame = 1; frame <= 1200; ++frame) {
            const double now = c.startedAt + frame * kFrame;
            double deviceSeconds = 0.0;
            const bool answered = device.position(now - c.startedAt, &deviceSeconds);
            const double seconds = musicClockRead(&clock, answered, deviceSeconds, now);
            ASSERT_GE(seconds, previous) << c.goodReads << " good reads, frame " << frame;
            if (answered) {
                EXPECT_FALSE(clock.lost);
                EXPECT_DOUBLE_EQ(seconds, deviceSeconds > previous ? deviceSeconds : previous);
                if (deviceSeconds > lastGood) lastGood = deviceSeconds, lastGoodAt = now;
            } else {
                EXPECT_TRUE(clock.lost);
                EXPECT_NEAR(seconds, lastGood + (now - lastGoodAt), 1e-9) << c.goodReads << " good reads";
            }
            previous = seconds;
        }
        // Twenty seconds of frames: the clock stands within a block and a frame of them.
        EXPECT_NEAR(previous, 20.0, 0.05 + 1024.0 / 44100.0 + kFrame) << c.goodReads << " good reads";
    }
}

TEST(MusicClock, AfterTheDeviceIsLostPauseAndSeekStillHold) {
    MusicClock clock;
    musicClockStart(&clock, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, true, 10.0, 10.0), 10.0);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, false, 0.0, 11.0), 11.0);
    musicClockPause(&clock, true, 12.0);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, false, 0.0, 20.0), 12.0);
    musicClockPause(&clock, false, 20.0);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, false, 0.0, 21.0), 13.0);
    musicClockStart(&clock, 100.0, 22.0);  // a seek: the counter clock goes on from there
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, false, 0.0, 23.0), 101.0);
}

TEST(MusicClock, ADevicePositionThatJumpsBackIsTakenForAFailedDevice) {
    MusicClock clock;
    musicClockStart(&clock, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, true, 50.0, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, true, 49.5, 50.5), 50.0);  // a small step back holds
    EXPECT_FALSE(clock.lost);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, true, 0.0, 51.0), 51.0);  // reset to the start
    EXPECT_TRUE(clock.lost);
    EXPECT_DOUBLE_EQ(musicClockRead(&clock, true, 2.0, 52.0), 52.0);
}
