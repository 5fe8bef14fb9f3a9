// Every render size gives the picture of the 1280 x 720 frame, scaled: the show's five
// shown scenes and the title, drawn at render scales 1, 1/2 and 1/4 into one 1280 x 720
// window (the smaller sizes scaled up by the final pass), each shrunk to a 160 x 90
// thumbnail, equal within the thumbnail tolerance. The size changes while the show runs
// (setRenderSize), as the adaptive size changes it.
//
// Two frames go past that tolerance by what fewer pixels cannot draw, and are held to a
// wider one named in the table, so that a change of look still shows: the bomber's dark
// wings against the bright sky, whose edges a smaller frame softens (1.1 % of the values
// off by more than 24 at 1/2, 1.5 % at 1/4), and the mothership at 1/4, whose hull
// highlights come out brighter at 180 rows (mean 2.2).
#include "picture_difference.h"
#include "scenes/render_size_change.h"
#include "scenes/show.h"
#include "scenes/simulation_history.h"
#include "show_start_up.h"
#include "sync/sync.h"
#include "view/render_size.h"
#include "window_rgb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 90;

// Show times in order, each where the tracks show: the title over the coast, the ship,
// the coast, the volcanic silo, the mothership, the bomber run.
constexpr double kTimes[] = {20.0, 75.0, 90.0, 114.0, 165.0, 202.0};
constexpr int kScales[] = {1, 2, 4};  // the render size is the window's divided by these

// The frames held to a wider tolerance than the thumbnails' (see above).
struct Allowance {
    double time;
    int scale;
    double mean;
    double farShare;
};
constexpr Allowance kAllowances[] = {
    {165.0, 4, 2.6, 0.025},
    {202.0, 2, kThumbnailMeanDifference, 0.015},
    {202.0, 4, kThumbnailMeanDifference, 0.02},
};

bool withinAllowance(double time, int scale, const PictureDifference& d) {
    for (const Allowance& a : kAllowances)
        if (a.time == time && a.scale == scale) return d.mean < a.mean && d.farShare < a.farShare;
    return withinThumbnailTolerance(d);
}

// The window (top row first) shrunk by averaging each block of pixels.
std::vector<uint8_t> thumbnail(const std::vector<uint8_t>& picture) {
    const int bx = kWindowWidth / kThumbWidth, by = kWindowHeight / kThumbHeight;
    std::vector<uint8_t> thumb(size_t(kThumbWidth) * kThumbHeight * 3);
    for (int ty = 0; ty < kThumbHeight; ++ty)
        for (int tx = 0; tx < kThumbWidth; ++tx)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = ty * by; y < (ty + 1) * by; ++y)
                    for (int x = tx * bx; x < (tx + 1) * bx; ++x) sum += picture[(size_t(y) * kWindowWidth + size_t(x)) * 3 + size_t(c)];
                thumb[(size_t(ty) * kThumbWidth + size_t(tx)) * 3 + size_t(c)] = uint8_t((sum + bx * by / 2) / (bx * by));
            }
    return thumb;
}

}  // namespace

TEST(RenderScale, EveryScaleGivesThePictureOfTheFullSize) {
    startUpShowForTest(kWindowWidth, kWindowHeight);
    startSimulationHistory(kHistoryFramesPerSecond, 0);
    for (double time : kTimes) {
        SCOPED_TRACE(testing::Message() << "show time " << time);
        std::vector<uint8_t> reference;
        for (int scale : kScales) {
            SCOPED_TRACE(testing::Message() << "render scale 1/" << scale);
            captureConsole([&] { setRenderSize(kWindowWidth / scale, kWindowHeight / scale); });
            // The same frame of the history at every scale: the seek steps to it once and
            // then finds it on the grid again.
            seekSimulations(time);
            updateSyncVariables(time);
            renderScene(float(time));
            const std::vector<uint8_t> thumb = thumbnail(readWindowRgb(kWindowWidth, kWindowHeight));
            if (scale == 1) {
                reference = thumb;
                continue;
            }
            const PictureDifference d = pictureDifference(thumb, reference);
            EXPECT_TRUE(withinAllowance(time, scale, d)) << "mean " << d.mean << ", far share " << d.farShare;
        }
    }
    captureConsole([] { setRenderSize(kWindowWidth, kWindowHeight); });
}
