/*
 * Rebuilds the frame targets, then the post chain and the text font, then the aspect, with target
 * reporting muted during the rebuild.
 */
#include "scenes/render_size_change.h"

#include "gpu/render_target.h"
#include "passes/text_overlay.h"
#include "post/post_chain.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/render_size.h"

void setRenderSize(int width, int height) {
    if (width == renderWidth && height == renderHeight) return;
    reportRenderTargets(false);
    createFrameTargets(width, height);
    resizePostChain();
    resizeTextFont();
    frameState.aspect = float(width) / float(height);
    reportRenderTargets(true);
}
