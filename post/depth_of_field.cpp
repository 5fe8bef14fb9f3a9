#include "post/depth_of_field.h"

#include "gpu/program.h"
#include "gpu/render_target.h"
#include "platform/gl.h"
#include "post/post_pass.h"
#include "sync/sync.h"
#include "view/math.h"
#include "view/render_size.h"

#include <cmath>
#include <initializer_list>

DepthOfFieldVariables depthOfFieldVariables;

namespace {

ShaderProgram maskProgram;
ShaderProgram blurProgram;
RenderTarget cocTarget;
RenderTarget dofBlurTarget;
RenderTarget dofResultTarget;
uint32_t resultTexture;  // dofResultTarget, or the input where the passes change nothing

constexpr int kInfoLocation = 200;  // mask: Info; blur: blurInfo1
constexpr int kBlurInfo2Location = 201;
constexpr int kNumSamplesLocation = 202;
constexpr int kCocUnit = 2;

// The three line directions of the hexagon, in degrees.
constexpr float kLine90 = 90.0f;
constexpr float kLineMinus150 = -150.0f;
constexpr float kLineMinus30 = -30.0f;

// A texture-coordinate vector one pixel of the 720-row picture long in direction `degrees`
// on the target's image: the blur's reach and its circles of confusion follow the render size.
void setStep(int location, float degrees, float passFlag, const RenderTarget& target) {
    const float a = degrees / 360.0f * 2.0f * 3.14159265f;
    const float c = std::cos(a), s = std::sin(a);
    const float w = float(target.width) / designPixel(), h = float(target.height) / designPixel();
    const float length = std::sqrt((w * c) * (w * c) + (h * s) * (h * s));
    glUniform3f(location, c / length, s / length, passFlag);
}

}  // namespace

void createDepthOfField() {
    buildEmbeddedProgram(&maskProgram, {"common_functions.glsl", "pp_gather_dof_mask.glsl"});
    buildEmbeddedProgram(&blurProgram, {"common_functions.glsl", "pp_gather_dof_blur.glsl"});
    resizeDepthOfField();

    // The variables keep their values until the first update.
    DepthOfFieldVariables& v = depthOfFieldVariables;
    const SyncBinding bindings[] = {
        {"dof_plane", &v.plane, v.plane},
        {"dof_coc", &v.maxCoc, v.maxCoc},
        {"dof_scale", &v.scale, v.scale},
        {"dof_n", &v.samples, v.samples},
    };
    bindSyncVariables(bindings);
}

void resizeDepthOfField() {
    for (RenderTarget* target : {&cocTarget, &dofBlurTarget, &dofResultTarget})
        if (target->textures) destroyRenderTarget(target);
    const int w = renderWidth, h = renderHeight;
    const TextureFormat coc[] = {{GL_R32F, GL_RED, GL_FLOAT, w, h}};
    const TextureFormat colour = {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, w, h};
    const TextureFormat blur[] = {colour, colour};
    createRenderTarget(&cocTarget, {.width = w, .height = h, .formats = coc});
    createRenderTarget(&dofBlurTarget, {.width = w, .height = h, .formats = blur, .count = 2});
    createRenderTarget(&dofResultTarget, {.width = w, .height = h, .formats = &colour});
    resultTexture = texture(&dofResultTarget, 0);
}

void applyDepthOfField(uint32_t colourTexture, uint32_t distanceTexture) {
    const DepthOfFieldVariables& v = depthOfFieldVariables;

    // With one sample per line every line blur returns the pixel itself: the passes give
    // c, 2c and then (c + 2c) / 3, which rounds back to c in the 11/10-bit format the
    // input already has. The input is the result, exactly, and the passes are skipped.
    if (truncateToInt(v.samples) <= 1) {
        resultTexture = colourTexture;
        return;
    }
    resultTexture = texture(&dofResultTarget, 0);

    beginPass(&cocTarget);
    if (useProgram(&maskProgram)) {
        glUniform3f(kInfoLocation, v.plane, v.maxCoc, v.scale);
        bindTexture2D(0, distanceTexture);
        drawFullScreenQuad();
    }

    beginPass(&dofBlurTarget);
    if (!useProgram(&blurProgram)) {
        beginPass(&dofResultTarget);  // cleared as in a drawn frame, and left empty
        return;
    }
    glUniform1i(kNumSamplesLocation, truncateToInt(v.samples));
    bindTexture2D(kCocUnit, texture(&cocTarget, 0));
    bindTexture2D(0, colourTexture);
    bindTexture2D(1, colourTexture);
    setStep(kInfoLocation, kLine90, 0.0f, dofBlurTarget);
    setStep(kBlurInfo2Location, kLineMinus150, 0.0f, dofBlurTarget);
    drawFullScreenQuad();

    beginPass(&dofResultTarget);
    bindTexture2D(0, texture(&dofBlurTarget, 0));
    bindTexture2D(1, texture(&dofBlurTarget, 1));
    setStep(kInfoLocation, kLineMinus150, 1.0f, dofBlurTarget);
    setStep(kBlurInfo2Location, kLineMinus30, 1.0f, dofBlurTarget);
    drawFullScreenQuad();
}

uint32_t depthOfFieldTexture() { return resultTexture; }
