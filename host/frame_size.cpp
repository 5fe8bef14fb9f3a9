#include "host/frame_size.h"

#include "gpu/window.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "post/post_chain.h"
#include "runtime/console.h"
#include "scenes/render_size_change.h"
#include "scenes/show.h"
#include "sync/sync.h"
#include "view/show_variables.h"

namespace {

bool g_adaptive = false;
AdaptiveSize g_size;
int g_aspectWidth = 16, g_aspectHeight = 9;

void changeRenderSize(int width, int height, const char* why) {
    setRenderSize(width, height);
    printMessage("render size %d x %d (%s)", width, height, why);
}

// One frame of the tracks at time 0 at the current size, waited for: seconds.
double timeOneFrame() {
    glFinish();
    const int64_t start = plat_counter();
    updateSyncVariables(0.0);
    if (const Scene* scene = selectScene(showVariables.sceneIndex)) drawScene(*scene);
    renderPostChain();
    glFinish();
    return double(plat_counter() - start) / double(plat_counter_frequency());
}

}  // namespace

void startFrameSize(const ShowSettings& settings) {
    const PictureRect picture = fitPicture(windowWidth, windowHeight, g_aspectWidth, g_aspectHeight);
    g_adaptive = settings.render == kRenderAuto;
    if (!g_adaptive) {
        int width = 0, height = 0;
        renderSizeFor(settings, picture, &width, &height);
        changeRenderSize(width, height, "fixed");
        return;
    }
    const AdaptiveSizeSettings bounds = autoSizeSettings(settings, picture);
    setRenderSize(sizeOfRows(bounds.minRows, g_aspectWidth, g_aspectHeight), bounds.minRows);
    const double probe = timeOneFrame();
    g_size = startAdaptiveSize(bounds, estimateRows(bounds, bounds.minRows, probe));
    changeRenderSize(sizeOfRows(g_size.rows, g_aspectWidth, g_aspectHeight), g_size.rows, "chosen to hold the frame rate");
}

void frameSizeDrawn(double seconds) {
    if (!g_adaptive) return;
    const int before = g_size.rows;
    const int rows = adaptRenderRows(&g_size, seconds);
    if (rows != before) changeRenderSize(sizeOfRows(rows, g_aspectWidth, g_aspectHeight), rows, rows < before ? "too slow" : "fast enough");
}
