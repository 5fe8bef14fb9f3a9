// The whole stretch: silence from no song, the same result on any number of threads,
// and, with the phase term left out, the overlap-add of the tent-windowed song read at
// the hop in interleaved values, finished by the level correction, equaliser and envelope.
#include "music/gain_envelope.h"
#include "music/stretch.h"
#include "music/stretch_layout.h"
#include "music/three_band_eq.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Builds an interleaved stereo test song of 2 × frames values: value i is sin(0.01 i), scaled by
// 0.8 on even indices (left) and 0.3 on odd ones (right). The two channels differ in level, so a
// channel exchange shows up in the comparisons.
std::vector<float> testSong(int frames) {
    std::vector<float> song(2 * size_t(frames));
    for (size_t i = 0; i < song.size(); ++i) song[i] = float(std::sin(0.01 * double(i)) * (i % 2 ? 0.3 : 0.8));
    return song;
}

// Owns a buffer returned by the stretch and frees it with memFree when it leaves scope, including
// when a failed ASSERT returns from the test early.
struct Stretched {
    float* samples = nullptr;
    int frames = 0;
    ~Stretched() { memFree(samples); }
};

}  // namespace

TEST(StretchSong, NoSongGivesSilence) {
    Stretched out;
    // With no song the layout still pads the input with silence, so the output is the 2,400,000
    // frames the layout test lists for zero frames.
    out.samples = stretchSong(nullptr, 0, 8.0f, &out.frames);
    ASSERT_NE(out.samples, nullptr);
    ASSERT_EQ(out.frames, 2400000);
    float loudest = 0.0f;
    for (int i = 0; i < 2 * out.frames; ++i) loudest = std::fmax(loudest, std::fabs(out.samples[i]));
    EXPECT_LT(loudest, 1e-7f);  // only the equaliser's anti-denormal offset
}

TEST(StretchSong, UnusableStretchGivesNothing) {
    int frames = 123;
    // planStretch refuses a stretch of 0, so stretchSong returns null and overwrites the 123 with
    // 0 frames.
    EXPECT_EQ(stretchSong(nullptr, 0, 0.0f, &frames), nullptr);
    EXPECT_EQ(frames, 0);
}

TEST(StretchSong, ThreadCountDoesNotChangeTheResult) {
    const std::vector<float> song = testSong(20000);
    Stretched one, two;
    // The two calls differ only in the first StretchOptions field, which the test treats as the
    // thread count.
    one.samples = stretchSongWith(song.data(), 20000, 8.0f, &one.frames, StretchOptions{1, true});
    two.samples = stretchSongWith(song.data(), 20000, 8.0f, &two.frames, StretchOptions{2, true});
    ASSERT_NE(one.samples, nullptr);
    ASSERT_NE(two.samples, nullptr);
    ASSERT_EQ(one.frames, two.frames);
    // The buffers are compared byte for byte, so even a last-bit rounding difference between the
    // thread splits fails the test.
    EXPECT_EQ(std::memcmp(one.samples, two.samples, sizeof(float) * 2 * size_t(one.frames)), 0);
}

TEST(StretchSong, WithoutThePhaseTermWindowsAddUpAsTentsOfTheSong) {
    const int songFrames = 20000;
    const std::vector<float> song = testSong(songFrames);
    StretchLayout layout;
    ASSERT_TRUE(planStretch(songFrames, 8.0f, &layout));
    Stretched out;
    out.samples = stretchSongWith(song.data(), songFrames, 8.0f, &out.frames, StretchOptions{2, false});
    ASSERT_EQ(out.frames, layout.outputFrames);

    // Every window, read from value 375 w on, comes back times 1.6 times the tent.
    std::vector<double> sum(2 * size_t(layout.outputFrames), 0.0);
    // Rebuilds the expected overlap-add in double. Window w reads from interleaved value 375 w and
    // writes from output frame 3000 w, so neighbouring windows overlap by half. The loop stops at
    // the first window that windowIsFilled reports as not reading the song.
    for (int w = 0; w < layout.windows && windowIsFilled(layout, w); ++w) {
        for (int m = 0; m < kWindowFrames; ++m) {
            const float tent = 1.0f - 2.0f * std::fabs(0.5f - float(m) / float(kWindowFrames - 1));
            for (int c = 0; c < 2; ++c) {
                // The hop is counted in values, not frames, so an odd w starts on a right-channel
                // value. Reads past the end of the song count as zero.
                const size_t at = size_t(375 * w + 2 * m + c);
                const float x = at < song.size() ? song[at] : 0.0f;
                sum[2 * (size_t(w) * 3000 + size_t(m)) + size_t(c)] += 1.6f * tent * x;
            }
        }
    }
    double compensation[kHalfWindowFrames];
    fillCrossfadeCompensation(compensation);
    // Each channel gets its own equaliser state because processThreeBandEq is fed that channel's
    // samples in frame order.
    ThreeBandEq eq[2];
    for (ThreeBandEq& e : eq) {
        initThreeBandEq(&e, 880.0, 5000.0, 44100.0);
        e.highGain = 1.5;
    }
    GainEnvelope envelope{};
    double worst = 0.0;
    for (int f = 0; f < layout.outputFrames; ++f) {
        // The envelope is stateful and is advanced only for finished frames, one call per frame in
        // order. Frames at or past finishedFrames are compared to the raw sum.
        const double gain = f < layout.finishedFrames ? nextEnvelopeGain(&envelope, layout.outputFrames) : 1.0;
        for (int c = 0; c < 2; ++c) {
            double expected = sum[2 * size_t(f) + size_t(c)];
            if (f < layout.finishedFrames)
                expected = gain * processThreeBandEq(&eq[c], compensation[f % kHalfWindowFrames] * expected);
            worst = std::fmax(worst, std::fabs(out.samples[2 * size_t(f) + size_t(c)] - expected));
        }
    }
    // The bound allows for the stretch working in float while the reference works in double.
    EXPECT_LT(worst, 2e-5);
    EXPECT_EQ(out.samples[2 * size_t(layout.finishedFrames + kHalfWindowFrames)], 0.0f);  // past the last window
}

// With stretch 1 the layout makes more windows than the output can hold. This test checks that the
// output keeps its planned length and that the song still reaches it.
TEST(StretchSong, WindowsPastTheOutputLengthAreDropped) {
    // Stretch 1: 112 windows would write up to frame 339,000 of a 330,000-frame output.
    const std::vector<float> song = testSong(30000);
    StretchLayout layout;
    ASSERT_TRUE(planStretch(30000, 1.0f, &layout));
    ASSERT_EQ(layout.outputFrames, 330000);
    // Confirms the premise: the last window's half-window of output lies past outputFrames.
    ASSERT_GT((layout.windows + 1) * kHalfWindowFrames, layout.outputFrames);
    Stretched out;
    out.samples = stretchSong(song.data(), 30000, 1.0f, &out.frames);
    ASSERT_NE(out.samples, nullptr);
    EXPECT_EQ(out.frames, 330000);
    // Frame 100000 falls inside the windowed song, so its left value is not zero.
    EXPECT_NE(out.samples[2 * 100000], 0.0f);
}
