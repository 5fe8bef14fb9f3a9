// The audio device as the director's clock (SDL's dummy driver; winmm on Windows): a seek
// moves the position to the frame at once, a pause holds it, and playing on resumes from
// where it stopped.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

#ifdef _WIN32
// winmm under Wine counts what it has handed to the sound server as played the moment a
// buffer is written: a playing device reads 100 ms ahead.
constexpr int64_t kPlayingLead = 44100 / 4;
#else
constexpr int64_t kPlayingLead = 0;
#endif

namespace {
// Twenty seconds of silence. Made before main, so it outlives the device, which the
// platform closes at exit.
std::vector<float> song(size_t(44100) * 2 * 20);
}  // namespace

TEST(AudioTransport, SeekMovesThePositionAtOnceAndPauseHoldsIt) {
    const char* error = nullptr;
    ASSERT_TRUE(plat_audio_open(&error)) << error;
    plat_audio_play(song.data(), int64_t(song.size() / 2));

    int64_t position = -1;
    plat_audio_seek(441000);
    ASSERT_TRUE(plat_audio_position_samples(&position));
    EXPECT_GE(position, 441000);
    EXPECT_LE(position, 441000 + kPlayingLead);

    plat_audio_pause(true);
    int64_t held = -1;
    ASSERT_TRUE(plat_audio_position_samples(&held));
    usleep(100000);  // the device would have played 4410 frames by now
    ASSERT_TRUE(plat_audio_position_samples(&position));
    EXPECT_EQ(position, held);

    plat_audio_seek(88200);  // a seek while paused moves the held position
    ASSERT_TRUE(plat_audio_position_samples(&position));
    EXPECT_EQ(position, 88200);

    plat_audio_pause(false);
    ASSERT_TRUE(plat_audio_position_samples(&position));
    EXPECT_GE(position, 88200);
    plat_audio_seek(-5);  // clamped to the buffer
    plat_audio_pause(true);
    ASSERT_TRUE(plat_audio_position_samples(&position));
    EXPECT_LT(position, 44100);
    plat_audio_seek(int64_t(1) << 40);
    ASSERT_TRUE(plat_audio_position_samples(&position));
    EXPECT_EQ(position, int64_t(song.size() / 2));
}
