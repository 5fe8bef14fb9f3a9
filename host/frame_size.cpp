/*
 * Chooses the size frames are rendered at and changes it while the show runs. startFrameSize
 * stores the settings, then either applies a fixed size or times one frame at the smallest auto
 * size to seed the adaptive controller in g_size. After each presented frame, frameSizeDrawn
 * passes the frame time to that controller and applies any new row count. frameSizeWindowResized
 * recomputes the size from the stored settings, so both depend on startFrameSize having run first.
 */
#include "host/frame_size.h"

#include "gpu/window.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "post/post_chain.h"
#include "runtime/console.h"
#include "scenes/render_size_change.h"
#include "scenes/show.h"
#include "sync/sync.h"
#include "view/math.h"
#include "view/show_variables.h"

namespace {

bool g_adaptive = false;
AdaptiveSize g_size;
// Starting at -1 makes the first adaptive frame count as a cut for any scene index of 0 or more.
int g_scene = -1;  // the scene of the frame drawn last
ShowSettings g_settings;  // as startFrameSize was given them
constexpr int kAspectWidth = 16, kAspectHeight = 9;  // the show's picture

void changeRenderSize(int width, int height, const char* why) {
    setRenderSize(width, height);
    printMessage("render size %d x %d (%s)", width, height, why);
}

// One frame of the tracks at time 0 at the current size, waited for: seconds.
double timeOneFrame() {
    // Finishing first keeps earlier queued work out of the measurement; finishing again at the end
    // includes the GPU's share of this frame.
    glFinish();
    const int64_t start = plat_counter();
    updateSyncVariables(0.0);
    if (const Scene* scene = selectScene(showVariables.sceneIndex)) drawScene(*scene);
    renderPostChain();
    glFinish();
    // Counter ticks divided by ticks per second: 500000 ticks at a frequency of 10000000 is 0.05
    // s.
    return double(plat_counter() - start) / double(plat_counter_frequency());
}

PictureRect windowPicture() { return fitPicture(windowWidth, windowHeight, kAspectWidth, kAspectHeight); }

}  // namespace

void firstRenderSize(const ShowSettings& settings, int* width, int* height) {
    if (settings.render != kRenderAuto) {
        renderSizeFor(settings, windowPicture(), width, height);
        return;
    }
    *height = autoSizeSettings(settings, windowPicture()).minRows;
    *width = sizeOfRows(*height, kAspectWidth, kAspectHeight);
}

void startFrameSize(const ShowSettings& settings) {
    g_settings = settings;
    g_adaptive = settings.render == kRenderAuto;
    if (!g_adaptive) {
        int width = 0, height = 0;
        firstRenderSize(settings, &width, &height);
        changeRenderSize(width, height, "fixed");
        return;
    }
    const AdaptiveSizeSettings bounds = autoSizeSettings(settings, windowPicture());
    int width = 0, height = 0;
    firstRenderSize(settings, &width, &height);
    // Set without printing, so only the size chosen after the timing is printed.
    setRenderSize(width, height);
    const double probe = timeOneFrame();
    g_size = startAdaptiveSize(bounds, estimateRows(bounds, bounds.minRows, probe));
    changeRenderSize(sizeOfRows(g_size.rows, kAspectWidth, kAspectHeight), g_size.rows, "chosen to hold the frame rate");
}

void frameSizeDrawn(double seconds) {
    if (!g_adaptive) return;
    // A cut: the frames before it say nothing of the new scene's cost.
    const int scene = truncateToInt(showVariables.sceneIndex);
    // Clears the controller's frame-time history, so the first frames of a new scene are judged on
    // their own.
    if (scene != g_scene) forgetFrameTimes(&g_size);
    g_scene = scene;
    const int before = g_size.rows;
    const int rows = adaptRenderRows(&g_size, seconds);
    if (rows != before) changeRenderSize(sizeOfRows(rows, kAspectWidth, kAspectHeight), rows, rows < before ? "too slow" : "fast enough");
}

void frameSizeWindowResized() {
    int width = 0, height = 0;
    if (g_adaptive) {
        // The controller starts again within the new bounds, at the rows it had.
        g_size = startAdaptiveSize(autoSizeSettings(g_settings, windowPicture()), g_size.rows);
        width = sizeOfRows(g_size.rows, kAspectWidth, kAspectHeight);
        height = g_size.rows;
    } else {
        firstRenderSize(g_settings, &width, &height);
    }
    // Compared with the current render size, so a resize that leaves the render size unchanged
    // prints nothing.
    if (width != renderWidth || height != renderHeight) changeRenderSize(width, height, "window resized");
}
