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

namespace {

ShaderProgram finalProgram;
ShaderProgram fxaaProgram;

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

bool pictureKept = false;

// The kept picture into the window, pixel for pixel.
void copyPictureToWindow() {
    bindRenderTarget(&pictureTarget, GL_READ_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, pictureTarget.width, pictureTarget.height, 0, 0, pictureTarget.width,
                      pictureTarget.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    unbindRenderTarget();
}

}  // namespace

void buildFinalProgram() {
    buildEmbeddedProgram(&finalProgram,
                         {"common_functions.glsl", "common_noise.glsl", "common_uniforms.glsl", "pp_final_pass.glsl"});
}

void buildFxaaProgram() {
    buildEmbeddedProgram(&fxaaProgram, {"common_functions.glsl", "common_uniforms.glsl", "pp_fxaa.glsl"});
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

    if (pictureKept) bindRenderTarget(&pictureTarget, GL_FRAMEBUFFER);
    else unbindRenderTarget();
    int firstRow = 0, rows = 0;
    letterboxBand(windowHeight, frameState.letterbox, &firstRow, &rows);
    glViewport(0, firstRow, windowWidth, rows);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the whole window: the bars stay black
    if (useProgram(&fxaaProgram)) {
        bindTexture2D(kFinalImageUnit, texture(&finalTarget, 0));
        bindTexture2D(kTextUnit, texture(&textTarget, 0));
        glUniform1i(kFontIndexLocation, textIndex);
        bindCommon();
        drawFullScreenQuad();
        unbindCommon();
    }
    if (pictureKept) copyPictureToWindow();
}

void keepPicture(bool on) { pictureKept = on; }

void readPicture(unsigned char* rgb) {
    bindRenderTarget(&pictureTarget, GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureTarget.width, pictureTarget.height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    unbindRenderTarget();
}
