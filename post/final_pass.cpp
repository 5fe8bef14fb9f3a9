#include "post/final_pass.h"

#include "gpu/program.h"
#include "gpu/window.h"
#include "platform/gl.h"
#include "post/bloom.h"
#include "post/depth_of_field.h"
#include "post/lens_flares.h"
#include "post/lens_textures.h"
#include "post/post_pass.h"
#include "post/post_variables.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/math.h"
#include "view/render_size.h"

namespace {

ShaderProgram finalProgram;
ShaderProgram fxaaProgram;
ShaderProgram presentProgram;

// Texture units of the final program.
enum FinalUnit {
    kFirstBloomUnit = 1,
    kLensOverlayUnit = 5,
    kDofUnit = 6,
    kNoiseUnit = 7,
    kFlareUnit = 9,
    kStreakUnit = 10,
    kDirtyLensUnit = 13,
    kForwardUnit = 14,
};
enum FinalLocation { kChromaticLocation = 200, kFontIndexLocation = 201, kBrightLocation = 202, kGradeLocation = 203 };
// Texture units of the FXAA program.
enum FxaaUnit { kFinalImageUnit = 0, kTextUnit = 2 };
constexpr int kPictureOriginLocation = 204;

// FXAA into the letterbox band of a picture of the render size whose bottom-left corner
// lies at (x, y) of the bound framebuffer, the text laid over it.
void drawAntialiasedBand(int x, int y, int textIndex) {
    int firstRow = 0, rows = 0;
    letterboxBand(renderHeight, frameState.letterbox, &firstRow, &rows);
    glViewport(x, y + firstRow, renderWidth, rows);
    if (!useProgram(&fxaaProgram)) return;
    bindTexture2D(kFinalImageUnit, texture(&finalTarget, 0));
    bindTexture2D(kTextUnit, texture(&textTarget, 0));
    glUniform1i(kFontIndexLocation, textIndex);
    glUniform2f(kPictureOriginLocation, float(x), float(y));
    bindCommon();
    drawFullScreenQuad();
    unbindCommon();
}

bool pictureKept = false;

// The picture into its rectangle of the window, pixel for pixel.
void copyPictureToWindow(const PictureRect& rect) {
    bindRenderTarget(&pictureTarget, GL_READ_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFramebuffer);
    glBlitFramebuffer(0, 0, renderWidth, renderHeight, rect.x, rect.y, rect.x + renderWidth, rect.y + renderHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    unbindRenderTarget();
}

}  // namespace

void buildFinalProgram() {
    buildEmbeddedProgram(&finalProgram,
                         {"common_functions.glsl", "common_noise.glsl", "common_uniforms.glsl", "pp_final_pass.glsl"});
}

void buildFxaaProgram() {
    buildEmbeddedProgram(&fxaaProgram, {"common_functions.glsl", "common_uniforms.glsl", "pp_fxaa.glsl"});
    buildEmbeddedProgram(&presentProgram, {"common_functions.glsl", "copy_tex.glsl"});
}

void renderFinalPass() {
    const int textIndex = truncateToInt(postVariables.textIndex);

    bindRenderTarget(&finalTarget, GL_FRAMEBUFFER);
    setViewport(&finalTarget);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (useProgram(&finalProgram)) {
        uint32_t bloomLevels[kBloomLevels];
        getBloomTextures(bloomLevels, kBloomLevels);
        for (int i = 0; i < kBloomLevels; ++i) bindTexture2D(kFirstBloomUnit + i, bloomLevels[i]);
        bindTexture2D(kLensOverlayUnit, lensOverlayTexture());
        bindTexture2D(kDofUnit, depthOfFieldTexture());
        bindTexture2D(kNoiseUnit, frameState.noiseTexture);
        bindTexture2D(kFlareUnit, lensFlareTexture());
        bindTexture2D(kStreakUnit, streakTexture());
        bindTexture2D(kDirtyLensUnit, dirtyLensTexture());
        bindTextureMultisample(kForwardUnit, texture(&forwardTarget, 0));
        glUniform1f(kChromaticLocation, postVariables.chromaticAberration);
        glUniform1i(kFontIndexLocation, textIndex);
        glUniform1f(kBrightLocation, postVariables.brightness);
        glUniform1i(kGradeLocation, truncateToInt(postVariables.grade));
        bindCommon();
        int first = 0, end = 0;
        rowsReadForBand(finalTarget.height, &first, &end);
        drawFullScreenQuadRows(finalTarget.width, first, end);
        unbindCommon();
    }

    // A picture the window shows at its own size is drawn straight into it, unless it is
    // kept for reading back; any other size, or a kept picture, is drawn at its own size
    // into pictureTarget first and then copied or scaled into the window, so that FXAA and
    // the text always work on the render's pixels.
    const PictureRect rect = fitPicture(windowWidth, windowHeight, renderWidth, renderHeight);
    const bool sameSize = rect.width == renderWidth && rect.height == renderHeight;
    if (sameSize && !pictureKept) {
        glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the whole window: the bars stay black
        drawAntialiasedBand(rect.x, rect.y, textIndex);
        return;
    }
    bindRenderTarget(&pictureTarget, GL_FRAMEBUFFER);
    glClear(GL_COLOR_BUFFER_BIT);
    drawAntialiasedBand(0, 0, textIndex);
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer);
    glViewport(0, 0, windowWidth, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (sameSize) {
        copyPictureToWindow(rect);
        return;
    }
    glViewport(rect.x, rect.y, rect.width, rect.height);
    if (!useProgram(&presentProgram)) return;
    bindTexture2D(0, texture(&pictureTarget, 0));  // filtered bilinearly
    drawFullScreenQuad();
}

void keepPicture(bool on) { pictureKept = on; }

void readPicture(unsigned char* rgb) {
    bindRenderTarget(&pictureTarget, GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureTarget.width, pictureTarget.height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    unbindRenderTarget();
}
