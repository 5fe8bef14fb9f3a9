// The simulations' history as a window playing the show follows it (the director): frames
// drawn at the pace they come step the bomber's wires by their own time steps, off the
// history; a seek after them, forward or back, must still draw the very picture that
// stepping the history from the show's start draws. The show at 32x18, a history of 4
// frames a second, checkpoints every 5 s.
#include "scenes/show.h"
#include "scenes/simulation_history.h"
#include "show_start_up.h"
#include "sync/sync.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 18;
constexpr double kRate = 4;

std::vector<uint8_t> drawAt(double time) {
    updateSyncVariables(time);
    renderScene(float(time));
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Frames at uneven times from `from` to `to`, each leaving the history as the window's do.
void playBetween(double from, double to) {
    for (double t = from, step = 0.13; t < to; t += step, step = step < 0.5 ? step * 1.7 : 0.11) {
        leaveSimulationHistory();
        drawAt(t);
    }
}

std::vector<uint8_t> seekAndDraw(double time) {
    seekSimulations(time);
    return drawAt(time);
}

}  // namespace

TEST(SimulationHistory, ASeekAfterPlayingDrawsTheHistorysPicture) {
    startUpShowForTest(kWidth, kHeight);
    startSimulationHistory(kRate, int(150.0 / kCheckpointSeconds));

    // The history by hand: every frame from the start stepped without drawing, the frames
    // at 139.5 s (between two checkpoints) and 140 s (on one) drawn.
    std::vector<uint8_t> at139, at140;
    for (int64_t k = 0; k < showFramesBefore(140.0, kRate); ++k) {
        if (showFrameTime(k, kRate) == 139.5) at139 = drawAt(139.5);
        else stepSimulations(showFrameTime(k, kRate));
    }
    at140 = drawAt(140.0);
    leaveSimulationHistory();

    seekAndDraw(131.0);
    playBetween(131.0, 137.0);
    EXPECT_EQ(seekAndDraw(140.0), at140) << "forward after playing";
    playBetween(140.0, 146.0);
    EXPECT_EQ(seekAndDraw(139.5), at139) << "back between two checkpoints after playing";
    playBetween(139.5, 141.0);
    EXPECT_EQ(seekAndDraw(140.0), at140) << "forward from the latest seek after playing";
    seekAndDraw(150.0);
    EXPECT_EQ(seekAndDraw(140.0), at140) << "back to a checkpoint";
}
