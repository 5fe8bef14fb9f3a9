#include "post/bloom.h"

#include "gpu/program.h"
#include "gpu/render_target.h"
#include "platform/gl.h"
#include "post/post_pass.h"
#include "post/post_variables.h"
#include "view/frame_targets.h"
#include "view/render_size.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

struct Bloom {
    unsigned levelCount;
    unsigned createdLevels;
    int levelScale[kMaxBloomLevels];
    RenderTarget pingTarget[kMaxBloomLevels];
    RenderTarget pongTarget[kMaxBloomLevels];
    uint32_t levelTexture[kMaxBloomLevels];  // the texture that holds each level's result
};

Bloom bloom;
ShaderProgram brightProgram;
ShaderProgram blurProgram;

enum BrightLocation { kLuminanceLocation = 0, kThresholdLocation = 1, kOffsetLocation = 2 };
constexpr int kDirStepLocation = 0;

// One Gaussian pass of level i from `source` into `target`, one tap = (dx, dy). The first
// pass reads a render-sized input, which the level's pixels meet at level log2(scale) of a
// 720-row picture, and so log2(designPixel) levels from there at another size; later
// passes read the level's own one-level images, where any level reads the same.
void gaussianPass(unsigned i, uint32_t source, const RenderTarget& target, float dx, float dy) {
    beginPass(&target);
    const float scale = float(bloom.levelScale[i]);
    glUniform4f(kDirStepLocation, dx, dy, std::log2(scale) + std::log2(designPixel()), scale);
    bindTexture2D(0, source);
    drawFullScreenQuad();
}

// One tap of level i in texture coordinates: the width in pixels of the 720-row picture
// divided by 2^scale, used for both directions: the blur's reach follows the render size.
float tapStep(unsigned i) {
    const int designWidth = int(std::lround(float(renderWidth) / designPixel()));
    const int taps = designWidth / (1 << bloom.levelScale[i]);
    return 1.0f / float(taps > 0 ? taps : 1);
}

}  // namespace

void buildBrightPassProgram() {
    buildEmbeddedProgram(&brightProgram, {"common_functions.glsl", "pp_bright_pass.glsl"});
}

void brightPass() {
    beginPass(&brightTarget);
    if (useProgram(&brightProgram)) {
        glUniform1f(kLuminanceLocation, postVariables.bloomLuminance);
        glUniform1f(kThresholdLocation, postVariables.bloomThreshold);
        glUniform1f(kOffsetLocation, postVariables.bloomOffset);
        bindTexture2D(0, texture(&shadingTarget, 0));
        drawFullScreenQuad();
    }
    generateMipmaps(&brightTarget);
}

void createBloom(unsigned levelCount, int firstScale) {
    if (levelCount > unsigned(kMaxBloomLevels)) levelCount = kMaxBloomLevels;
    bloom.levelCount = levelCount;
    bloom.createdLevels = levelCount;
    for (unsigned i = 0; i < levelCount; ++i) bloom.levelScale[i] = firstScale << i;
    resizeBloom();
    buildEmbeddedProgram(&blurProgram, {"pp_bloom_gaussian.glsl"});
}

void resizeBloom() {
    for (unsigned i = 0; i < bloom.createdLevels; ++i) {
        const int scale = bloom.levelScale[i];
        // Level 0 blurs the bright image's half-size mip level with taps two render pixels
        // apart: stored at the render size it would hold nothing finer than at half size,
        // and cost four times the reads (the final pass reads it with a bilinear filter).
        const int sizeScale = scale > 2 ? scale : 2;
        const int w = std::max(renderWidth / sizeScale, 1), h = std::max(renderHeight / sizeScale, 1);
        const TextureFormat format = {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, w, h};
        for (RenderTarget* target : {&bloom.pingTarget[i], &bloom.pongTarget[i]}) {
            if (target->textures) destroyRenderTarget(target);
            createRenderTarget(target, {.width = w, .height = h, .formats = &format});
        }
    }
}

void blurBloom(uint32_t inputTexture, int passes) {
    for (unsigned i = 0; i < bloom.levelCount; ++i) bloom.levelTexture[i] = inputTexture;
    if (!useProgram(&blurProgram)) passes = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (unsigned i = 0; i < bloom.levelCount; ++i)
            gaussianPass(i, bloom.levelTexture[i], bloom.pingTarget[i], tapStep(i), 0.0f);
        for (unsigned i = 0; i < bloom.levelCount; ++i) {
            gaussianPass(i, texture(&bloom.pingTarget[i], 0), bloom.pongTarget[i], 0.0f, tapStep(i));
            bloom.levelTexture[i] = texture(&bloom.pongTarget[i], 0);
        }
    }
    unbindRenderTarget();
    glViewport(0, 0, renderWidth, renderHeight);
}

void getBloomTextures(uint32_t* textures, int n) {
    for (int i = 0; i < n && i < kMaxBloomLevels; ++i) textures[i] = bloom.levelTexture[i];
}

unsigned getLevelCount() { return bloom.levelCount; }

void setLevelCount(unsigned levelCount) {
    bloom.levelCount = levelCount < bloom.createdLevels ? levelCount : bloom.createdLevels;
}
