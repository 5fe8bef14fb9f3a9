#include "post/post_pass.h"

#include "gpu/render_target.h"
#include "view/render_size.h"
#include "passes/mesh.h"
#include "platform/gl.h"
#include "view/frame_state.h"

#include <cmath>

namespace {

// FXAA reads at most this many rows beyond its own: a diagonal neighbour one row away, and
// bilinear taps up to half its 8-texel span away plus the row a bilinear read takes.
constexpr int kFxaaReach = 6;

}  // namespace

void beginPass(const RenderTarget* target) {
    bindRenderTarget(target, GL_FRAMEBUFFER);
    setViewport(target);
    glClear(GL_COLOR_BUFFER_BIT);
}

void bindTexture2D(int unit, uint32_t texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

void bindTextureMultisample(int unit, uint32_t texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
}

void drawFullScreenQuad() { drawMesh(frameState.quadMesh, GL_TRIANGLES); }

void letterboxBand(int pictureHeight, float fraction, int* firstRow, int* rows) {
    *rows = int(float(pictureHeight) * fraction);
    *firstRow = int((1.0f - fraction) * 0.5f * float(pictureHeight));
}

void rowsReadForBand(int height, int* first, int* end) {
    int bandFirst = 0, bandRows = 0;
    letterboxBand(renderHeight, frameState.letterbox, &bandFirst, &bandRows);
    const int windowFirst = bandFirst - kFxaaReach, windowEnd = bandFirst + bandRows + kFxaaReach;
    // Picture row y reads the image at row (y + 0.5) * height / renderHeight - 0.5 and the next.
    const float rowScale = float(height) / float(renderHeight);
    const int lowest = int(std::floor((float(windowFirst) + 0.5f) * rowScale - 0.5f));
    const int highest = int(std::floor((float(windowEnd) - 0.5f) * rowScale - 0.5f)) + 1;
    *first = lowest > 0 ? lowest : 0;
    *end = highest + 1 < height ? highest + 1 : height;
}

void drawFullScreenQuadRows(int width, int first, int end) {
    if (end <= first) return;
    // A caller's scissor box stays in force: the start-up warm-up draws everything through
    // one pixel, and the rows' own box, switched off after the draw, would let every later
    // draw of the warm-up cover the whole target.
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        drawFullScreenQuad();
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, first, width, end - first);
    drawFullScreenQuad();
    glDisable(GL_SCISSOR_TEST);
}
