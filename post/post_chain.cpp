/*
 * Runs the post-processing chain in a fixed order. Start-up and resize both paint the lens
 * textures last, after the bloom they blur with exists at its size. Each frame, shading feeds
 * depth of field and the bright pass; bloom levels from the bright image feed the lens flares, and
 * the final pass composes the window picture.
 */
#include "post/post_chain.h"

#include "passes/textures.h"
#include "post/bloom.h"
#include "post/depth_of_field.h"
#include "post/final_pass.h"
#include "post/lens_flares.h"
#include "post/lens_textures.h"
#include "post/post_variables.h"
#include "post/shading.h"
#include "view/frame_targets.h"
#include "view/math.h"

namespace {

enum ShadingAttachment { kShadedColour = 0, kShadedNormal = 1, kShadedDistance = 2 };

}  // namespace

void createPostPrograms() {
    buildFinalProgram();
    buildShadingProgram();
    buildBrightPassProgram();
    buildFxaaProgram();
}

// Bloom and flares work from the unblurred shading colour; only the final pass sees the
// depth-of-field image.
void renderPostChain() {
    shadeGBuffer();
    applyDepthOfField(texture(&shadingTarget, kShadedColour), texture(&shadingTarget, kShadedDistance));
    brightPass();
    // bloomPasses is a float track; truncateToInt turns 2.7 into 2 blur passes.
    blurBloom(texture(&brightTarget, 0), truncateToInt(postVariables.bloomPasses));
    uint32_t bloomLevels[kBloomLevels];
    getBloomTextures(bloomLevels, kBloomLevels);
    renderLensFlares(texture(&shadingTarget, kShadedColour), bloomLevels, kBloomLevels);
    renderFinalPass();
}

void resizePostChain() {
    resizeBloom();
    resizeLensTextures();
    resizeDepthOfField();
    resizeLensFlares();
    paintLensTextures();
}

void startUpPostChain() {
    createBloom(kBloomLevels, 1);
    createLensTextures();
    createPostPrograms();
    createNoiseTexture();
    createDepthOfField();
    createLensFlares();
    paintLensTextures();
}
