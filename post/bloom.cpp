#include "post/bloom.h"

#include "gpu/program.h"
#include "gpu/render_target.h"
#include "gpu/window.h"
#include "platform/gl.h"
#include "post/post_pass.h"
#include "post/post_variables.h"
#include "view/frame_targets.h"

#include <cmath>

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
// pass reads a window-sized input, which the level's pixels meet at level log2(scale);
// later passes read the level's own one-level images, where any level reads the same.
void gaussianPass(unsigned i, uint32_t source, const RenderTarget& target, float dx, float dy) {
    beginPass(&target);
    const float scale = float(bloom.levelScale[i]);
    glUniform4f(kDirStepLocation, dx, dy, std::log2(scale), scale);
    bindTexture2D(0, source);
    drawFullScreenQuad();
}

// One tap of level i in texture coordinates: the window width divided by 2^scale, used for
// both directions.
float tapStep(unsigned i) {
    const int taps = windowWidth / (1 << bloom.levelScale[i]);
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
    for (unsigned i = 0; i < levelCount; ++i) {
        const int scale = firstScale << i;
        // Level 0 blurs the bright image's half-size mip level with taps two window pixels
        // apart: stored at the window's size it would hold nothing finer than at half size,
        // and cost four times the reads (the final pass reads it with a bilinear filter).
        const int sizeScale = scale > 2 ? scale : 2;
        const int w = windowWidth / sizeScale, h = windowHeight / sizeScale;
        const TextureFormat format = {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, w, h};
        bloom.levelScale[i] = scale;
        createRenderTarget(&bloom.pingTarget[i], {.width = w, .height = h, .formats = &format});
        createRenderTarget(&bloom.pongTarget[i], {.width = w, .height = h, .formats = &format});
    }
    buildEmbeddedProgram(&blurProgram, {"pp_bloom_gaussian.glsl"});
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
    glViewport(0, 0, windowWidth, windowHeight);
}

void getBloomTextures(uint32_t* textures, int n) {
    for (int i = 0; i < n && i < kMaxBloomLevels; ++i) textures[i] = bloom.levelTexture[i];
}

unsigned getLevelCount() { return bloom.levelCount; }

void setLevelCount(unsigned levelCount) {
    bloom.levelCount = levelCount < bloom.createdLevels ? levelCount : bloom.createdLevels;
}
