// The render size's pure rules: where the picture lands in a window, and how the adaptive
// size follows the frame times of a machine whose frame cost follows its pixels.
#include "view/adaptive_size.h"
#include "view/render_size.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RenderSize, PictureKeepsItsAspectCentredInAnyWindow) {
    const struct {
        int windowWidth, windowHeight, pictureWidth, pictureHeight;
        PictureRect rect;
    } cases[] = {
        {1280, 720, 1280, 720, {0, 0, 1280, 720}},
        {1920, 1080, 1280, 720, {0, 0, 1920, 1080}},
        {1920, 1080, 640, 360, {0, 0, 1920, 1080}},
        {1024, 768, 1280, 720, {0, 96, 1024, 576}},
        {2560, 1080, 1280, 720, {320, 0, 1920, 1080}},
        {720, 1280, 1280, 720, {0, 437, 720, 405}},
        {1366, 768, 1280, 720, {0, 0, 1365, 768}},  // 16:9 within a pixel: one black column
        {320, 180, 320, 180, {0, 0, 320, 180}},
        {100, 100, 0, 720, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PictureRect r = fitPicture(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(r.x, c.rect.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.y, c.rect.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.width, c.rect.width) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.height, c.rect.height) << c.windowWidth << "x" << c.windowHeight;
    }
    EXPECT_EQ(sizeOfRows(720, 16, 9), 1280);
    EXPECT_EQ(sizeOfRows(180, 16, 9), 320);
    EXPECT_EQ(sizeOfRows(405, 16, 9), 720);
}

namespace {

constexpr double kBudget = 1.0 / 30.0;
const AdaptiveSizeSettings kSettings = {kBudget, 180, 1080};

// A machine whose frame at 720 rows takes `secondsAt720`, and a frame's time its pixels'.
double frameSeconds(double secondsAt720, int rows) { return secondsAt720 * (rows / 720.0) * (rows / 720.0); }

bool holdsBudget(double secondsAt720, int rows) {
    const double t = frameSeconds(secondsAt720, rows);
    return (t >= kFastShare * kBudget || rows == kSettings.maxRows) && (t <= kSlowShare * kBudget || rows == kSettings.minRows);
}

}  // namespace

// Fast, slow, a spike and recovery: each phase ends in the band between the shares (or at
// a bound), the spike changes nothing, and a settled machine keeps its size.
TEST(AdaptiveSize, FollowsAScriptedSequenceOfFrameTimes) {
    AdaptiveSize a = startAdaptiveSize(kSettings, 360);
    const struct {
        const char* phase;
        double secondsAt720;  // the machine's cost during the phase
        int frames;
    } phases[] = {
        {"fast", 0.020, 400},
        {"slow", 0.120, 60},
        {"recovery", 0.020, 400},
        {"very slow", 3.0, 10},
        {"very fast", 0.001, 400},
    };
    for (const auto& p : phases) {
        int changes = 0, lastChange = 0;
        for (int frame = 0; frame < p.frames; ++frame) {
            const int before = a.rows;
            const int rows = adaptRenderRows(&a, frameSeconds(p.secondsAt720, before));
            EXPECT_GE(rows, kSettings.minRows) << p.phase;
            EXPECT_LE(rows, kSettings.maxRows) << p.phase;
            if (rows != before) ++changes, lastChange = frame;
        }
        EXPECT_TRUE(holdsBudget(p.secondsAt720, a.rows)) << p.phase << " ends at " << a.rows << " rows";
        if (p.frames > 2 * kCeilingFrames) {
            EXPECT_LT(lastChange, p.frames - kCeilingFrames / 2) << p.phase << ": still hunting";
        }
        EXPECT_LE(changes, 12) << p.phase;
    }
    EXPECT_EQ(a.rows, kSettings.maxRows);

    // A slow machine reaches its size within the first frames: three at 3 s a frame.
    AdaptiveSize slow = startAdaptiveSize(kSettings, 720);
    EXPECT_EQ(adaptRenderRows(&slow, 3.0), 720);
    EXPECT_EQ(adaptRenderRows(&slow, 3.0), 720);
    EXPECT_EQ(adaptRenderRows(&slow, 3.0), kSettings.minRows);
}

TEST(AdaptiveSize, ASpikeMovesNothingAndBadTimesCountAsNothing) {
    AdaptiveSize a = startAdaptiveSize(kSettings, 540);
    const double steady = frameSeconds(0.05, 540);  // 28 ms: inside the band
    for (int frame = 0; frame < 50; ++frame) ASSERT_EQ(adaptRenderRows(&a, steady), 540);
    EXPECT_EQ(adaptRenderRows(&a, 2.0), 540);  // a stall
    for (int frame = 0; frame < 50; ++frame) ASSERT_EQ(adaptRenderRows(&a, steady), 540);
    EXPECT_EQ(adaptRenderRows(&a, NAN), 540);
    EXPECT_EQ(adaptRenderRows(&a, -1.0), 540);
    EXPECT_EQ(adaptRenderRows(&a, INFINITY), 540);
}

// After a cut to a heavier scene: its slow frames shrink the size as soon as there are
// kShrinkFrames of them once the frames before the cut are forgotten, and only when they
// are the median of the window otherwise.
TEST(AdaptiveSize, ACutForgetsTheFramesBeforeIt) {
    const double steady = frameSeconds(0.05, 540), heavy = frameSeconds(0.12, 540);
    for (const bool forget : {false, true}) {
        AdaptiveSize a = startAdaptiveSize(kSettings, 540);
        for (int frame = 0; frame < 50; ++frame) ASSERT_EQ(adaptRenderRows(&a, steady), 540);
        if (forget) forgetFrameTimes(&a);
        int heavyFrames = 0;
        while (a.rows == 540 && heavyFrames < kFrameWindow) adaptRenderRows(&a, heavy), ++heavyFrames;
        EXPECT_LT(a.rows, 540) << forget;
        EXPECT_EQ(heavyFrames, forget ? kShrinkFrames : kFrameWindow / 2 + 1) << forget;
    }
}

TEST(AdaptiveSize, EstimateStaysOnTheStepsWithinTheBounds) {
    EXPECT_EQ(estimateRows(kSettings, 720, frameSeconds(0.1, 720)), 360);  // 720 * sqrt(0.85 / 3) = 383
    EXPECT_EQ(estimateRows(kSettings, 180, 10.0), kSettings.minRows);
    EXPECT_EQ(estimateRows(kSettings, 180, 0.0001), kSettings.maxRows);
    EXPECT_EQ(estimateRows(kSettings, 180, 0.0), kSettings.maxRows);
    EXPECT_EQ(startAdaptiveSize(kSettings, 5000).rows, kSettings.maxRows);
}
