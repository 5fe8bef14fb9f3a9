// Every scene through the show's whole frame (scene, post chain, final pass into the
// window) at fixed show times, compared with reference thumbnails.
//
// One start-up of the show serves every row: the window is 160 x 90, the clock virtual
// and the random generator seeded with 0, as in a capture. Each row is the frame a capture
// at 30 frames a second makes at its show time, the wires and the flock moved through
// every frame before it: `vesmarika-capture --time T` where the tracks show the row's
// scene at T, else `vesmarika-capture --scene N --time T` (the scene forced from the
// show's start, overrideScene). The test checks that the final image holds no NaN, that
// the letterbox band is not all black,
// and that the window matches the reference thumbnail tests/fixtures/sceneN_T_160x90.png
// within a small tolerance. After a deliberate change of a scene's look, run
//     VESMARIKA_UPDATE_FIXTURES=1 build/tests/vesmarika_gl_tests --gtest_filter='ScenePicture.*'
// to rewrite the references, and look at them. A new scene adds its rows to kRows.
#include "post/post_pass.h"
#include "scenes/show.h"
#include "scenes/simulation_history.h"
#include "show_start_up.h"
#include "sync/sync.h"
#include "terrain_harness.h"
#include "window_rgb.h"
#include "view/frame_targets.h"
#include "view/show_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct SceneRow {
    int scene;        // scene table index, drawn whatever scene_idx says
    double showTime;  // seconds
};

// The coast at a time the show gives it and at one the show gives the volcanic scene; the
// ship over its landscape and the flock as the ship rises away (the second showing, where
// silo_door is 0 whoever binds it); the mothership from beside and from below; the
// reminder, which the show never selects, framed by its own camera; the bomber looking
// along the alley, during the run overhead and as the alley starts to melt; the
// leviathan, which the tracks never pick either, half a second into the show (its two
// wire sets take about 0.2 s a frame to step here, so a later time would cost the test
// minutes of history), its ribs still standing; the
// volcanic silo looking down its open shaft, between its wire rings, and rising out over
// its roof as it shuts; the monument scene (never shown by the tracks) under the bomber's
// camera, which sees its plain and sky with the tower behind it.
const SceneRow kRows[] = {
    {1, 40.0},
    {6, 30.0},
    {6, 100.0},
    {0, 228.0},
    {0, 240.0},
    {2, 150.0},
    {2, 190.0},
    {4, 130.0},
    {4, 202.0},
    {4, 270.0},
    {5, 0.5},
    {3, 104.0},
    {3, 112.0},
    {3, 210.0},
    {7, 130.0},
};

constexpr int kWidth = 160;
constexpr int kHeight = 90;

std::string referencePath(const SceneRow& row) {
    char name[64];
    std::snprintf(name, sizeof name, "/scene%d_%gs_%dx%d.png", row.scene, row.showTime, kWidth, kHeight);
    return std::string(FIXTURES_DIR) + name;
}

int nanCountOfFinalImage() {
    std::vector<float> rgb(size_t(finalTarget.width) * size_t(finalTarget.height) * 3);
    glBindTexture(GL_TEXTURE_2D, texture(&finalTarget, 0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, rgb.data());
    int nans = 0;
    for (float v : rgb) nans += std::isnan(v) ? 1 : 0;
    return nans;
}

// Whether the tracks show the row's scene at its time.
bool tracksShow(const SceneRow& row) {
    updateSyncVariables(row.showTime);
    return int(showVariables.sceneIndex) == row.scene;
}

// The rows the tracks show first, by time, so that one history serves them all; then the
// forced rows, by scene and time, a history for each scene.
std::vector<const SceneRow*> rowsInHistoryOrder() {
    std::vector<const SceneRow*> rows;
    for (const SceneRow& row : kRows) rows.push_back(&row);
    const auto key = [](const SceneRow* row) {
        const bool forced = !tracksShow(*row);
        return std::tuple(forced, forced ? row->scene : -1, row->showTime);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const SceneRow* a, const SceneRow* b) { return key(a) < key(b); });
    return rows;
}

}  // namespace

TEST(ScenePicture, EveryRowRendersItsSceneLikeItsReference) {
    startUpShowForTest(kWidth, kHeight);
    startSimulationHistory(kHistoryFramesPerSecond, 0);

    // The frame of the history at `time`, drawn with the scene `sceneOverride` forces (-1:
    // the tracks' scene).
    static double clock = 0;
    int currentOverride = -1;
    const auto drawFrame = [&](int sceneOverride, double time) {
        if (sceneOverride != currentOverride) {
            // Another scene steps through the frames before: a history of its own, from the
            // show's start.
            currentOverride = sceneOverride;
            overrideScene(sceneOverride);
            forgetSimulationHistoryFrom(0.0);
        }
        seekSimulations(time);
        clock = time;
        updateSyncVariables(clock);
        renderScene(float(clock));
    };

    for (const SceneRow* row : rowsInHistoryOrder()) {
        SCOPED_TRACE(referencePath(*row));
        const std::string log = captureConsole([&] { drawFrame(tracksShow(*row) ? -1 : row->scene, row->showTime); });
        EXPECT_EQ(log, "");
        EXPECT_EQ(nanCountOfFinalImage(), 0);

        const std::vector<uint8_t> picture = readWindowRgb(kWidth, kHeight);
        int firstRow = 0, rows = 0;
        letterboxBand(kHeight, kLetterbox, &firstRow, &rows);
        int lit = 0;
        for (int y = kHeight - firstRow - rows; y < kHeight - firstRow; ++y)
            for (int x = 0; x < kWidth * 3; ++x) lit += picture[size_t(y) * kWidth * 3 + size_t(x)] > 8 ? 1 : 0;
        EXPECT_GT(lit, rows * kWidth * 3 / 100) << "the letterbox band is (nearly) black";

        expectLikeReference(picture, kWidth, kHeight, referencePath(*row));
    }
    overrideScene(-1);
}
