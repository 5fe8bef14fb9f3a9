#include "post/lens_flares.h"

#include "gpu/program.h"
#include "gpu/render_target.h"
#include "platform/gl.h"
#include "post/post_pass.h"
#include "post/post_variables.h"
#include "sync/sync.h"
#include "view/camera.h"
#include "view/math.h"
#include "view/render_size.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

LensFlareVariables lensFlareVariables;

namespace {

RenderTarget ghostWeightTarget;  // the weighted ghost of every point, at the flare image's size
RenderTarget flareTarget;
RenderTarget streakTargets[2];
RenderTarget streakRowTarget;  // each pass's blur of the rows, before the higher copy is added
uint32_t lastStreakTexture;
ShaderProgram ghostWeightProgram;
ShaderProgram ghostProgram;
ShaderProgram streakProgram;
ShaderProgram streakSumProgram;

constexpr int kInfoLocation = 200;
constexpr int kGhostSamplesLocation = 201;
constexpr int kGhostWeightUnit = 3;
constexpr const char* kGhostSources[] = {"common_noise.glsl", "common_uniforms.glsl", "common_functions.glsl",
                                         "pp_flares_pass1.glsl"};
constexpr const char* kStreakSources[] = {"common_noise.glsl", "common_uniforms.glsl", "common_functions.glsl",
                                          "pp_flares_streaks.glsl"};
enum StreakLocation {
    kStreakSamplesLocation = 20,
    kWeightLocation,
    kStepScaleLocation,
    kSampleAttLocation,
    kBiasLocation,
    kYOffsetLocation,
    kYWeightLocation,
    kDoorLocation,
};
constexpr int kStreakPasses = 8;

// One of the two programs a shader file builds: `define` ("#define NAME\n") or nothing
// before the sources.
template <size_t N>
void buildVariant(ShaderProgram* program, const char* define, const char* const (&names)[N]) {
    SourceList* sources = newSourceList();
    if (define) appendSource(sources, define);
    for (const char* name : names) appendEmbeddedSources(sources, {name});
    buildProgram(program, sources, kProgramVertexFragment);
}

// Ghosts and halo into the flare image, from the bloom levels. Without ghosts the image is
// cleared to black and the passes are skipped.
void renderGhosts(const uint32_t* bloomLevels, int count) {
    const LensFlareVariables& v = lensFlareVariables;
    const int ghostSamples = truncateToInt(v.ghostSamples);
    const bool ghosts = ghostSamples > 0 && ghostWeightProgram.linked && ghostProgram.linked;
    if (ghosts) {
        beginPass(&ghostWeightTarget);
        useProgram(&ghostWeightProgram);
        glUniform4f(kInfoLocation, v.ghostStep, v.ghostPower, v.haloStep, v.haloPower);
        for (int i = 0; i < count; ++i) bindTexture2D(i, bloomLevels[i]);
        drawFullScreenQuad();
    }
    // The flare image is read by the final pass alone: only the rows it reads for the
    // letterbox band are drawn.
    int first = 0, end = 0;
    rowsReadForBand(flareTarget.height, &first, &end);
    beginPass(&flareTarget);
    if (!ghosts) return;
    useProgram(&ghostProgram);
    glUniform4f(kInfoLocation, v.ghostStep, v.ghostPower, v.haloStep, v.haloPower);
    glUniform1i(kGhostSamplesLocation, ghostSamples);
    bindTexture2D(kGhostWeightUnit, texture(&ghostWeightTarget, 0));
    drawFullScreenQuadRows(flareTarget.width, first, end);
}

// Eight passes of streaks grown from the shaded colour, below the silo door. With the door
// at or below 0 the image is cleared to black and the passes are skipped.
void renderStreaks(uint32_t shadedColour) {
    const LensFlareVariables& v = lensFlareVariables;
    if (!(postVariables.siloDoor > 0.0f) || !streakProgram.linked || !streakSumProgram.linked) {
        beginPass(&streakTargets[0]);
        lastStreakTexture = texture(&streakTargets[0], 0);
        return;
    }
    useProgram(&streakSumProgram);
    glUniform1f(kYOffsetLocation, v.streakYOffset);
    glUniform1f(kYWeightLocation, v.streakYWeight);
    glUniform1f(kDoorLocation, postVariables.siloDoor);
    useProgram(&streakProgram);
    bindCommon();
    glUniform1i(kStreakSamplesLocation, truncateToInt(v.streakSamples));
    glUniform1f(kWeightLocation, v.streakWeight);
    glUniform1f(kStepScaleLocation, v.streakStepScale);
    glUniform1f(kSampleAttLocation, v.streakAttenuation);
    glUniform1f(kBiasLocation, v.streakBias);
    // Rows at or above the door come out black: both targets are cleared once and every
    // pass sums only the rows below the door (the sum blacks out the row or two the scissor
    // keeps above it). A pass reads its own row and rows above it, so the rows under those
    // the final pass reads for the letterbox band are never needed and not drawn either.
    // The sum reads the row image up to YOffset above the door: the first pass blurs those
    // rows of its input too; later passes read black there, and the row image is cleared
    // before each pass. Ping-pong: each pass reads what the previous wrote.
    for (const RenderTarget& target : streakTargets) beginPass(&target);
    const int height = streakTargets[0].height;
    int first = 0, end = 0;
    rowsReadForBand(height, &first, &end);
    const int doorRows = streakRows(postVariables.siloDoor, height);
    const int offsetRows = int(std::ceil(std::max(v.streakYOffset, 0.0f) * float(height))) + 1;
    const int firstPassRows = std::min(doorRows + offsetRows, height);
    uint32_t input = shadedColour;
    for (int pass = 0; pass < kStreakPasses; ++pass) {
        beginPass(&streakRowTarget);
        useProgram(&streakProgram);
        bindTexture2D(0, input);
        drawFullScreenQuadRows(streakRowTarget.width, first, pass == 0 ? firstPassRows : doorRows);

        const RenderTarget& target = streakTargets[pass % 2];
        bindRenderTarget(&target, GL_FRAMEBUFFER);
        useProgram(&streakSumProgram);
        bindTexture2D(0, texture(&streakRowTarget, 0));
        drawFullScreenQuadRows(target.width, first, doorRows);
        input = texture(&target, 0);
    }
    lastStreakTexture = input;
    unbindCommon();
}

}  // namespace

void createLensFlares() {
    resizeLensFlares();
    buildVariant(&ghostWeightProgram, "#define FRINGE_PASS\n", kGhostSources);
    buildVariant(&ghostProgram, nullptr, kGhostSources);
    buildVariant(&streakProgram, nullptr, kStreakSources);
    buildVariant(&streakSumProgram, "#define STREAK_SUM\n", kStreakSources);

    // The variables keep their values until the first update.
    LensFlareVariables& v = lensFlareVariables;
    const SyncBinding bindings[] = {
        {"lens_ghstep", &v.ghostStep, v.ghostStep},
        {"lens_ghpow", &v.ghostPower, v.ghostPower},
        {"lens_haloStep", &v.haloStep, v.haloStep},
        {"lens_ghW", &v.haloPower, v.haloPower},
        {"lens_ghN", &v.ghostSamples, v.ghostSamples},
        {"lens_hlN", &v.streakSamples, v.streakSamples},
        {"lens_hlW", &v.streakWeight, v.streakWeight},
        {"lens_hlStScale", &v.streakStepScale, v.streakStepScale},
        {"lens_hlAtt", &v.streakAttenuation, v.streakAttenuation},
        {"lens_hlBias", &v.streakBias, v.streakBias},
        {"lens_hlYOff", &v.streakYOffset, v.streakYOffset},
        {"lens_hlYWeight", &v.streakYWeight, v.streakYWeight},
    };
    bindSyncVariables(bindings);
}

void resizeLensFlares() {
    for (RenderTarget* target : {&flareTarget, &streakTargets[0], &streakTargets[1], &ghostWeightTarget, &streakRowTarget})
        if (target->textures) destroyRenderTarget(target);
    const int w = std::max(renderWidth / 2, 1), h = std::max(renderHeight / 2, 1);
    const TextureFormat format = {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, w, h};
    createRenderTarget(&flareTarget, {.width = w, .height = h, .formats = &format});
    for (RenderTarget& target : streakTargets)
        createRenderTarget(&target, {.width = w, .height = h, .formats = &format});
    // The ghosts read bloom level 0 through an image of weighted ghosts at the flare image's
    // size (half floats: it is summed twenty times). Its reads of the already blurred level
    // move a few pixels at the very centre, where the fringe turns, by at most 8/255.
    const TextureFormat halfFormat = {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, w, h};
    createRenderTarget(&ghostWeightTarget, {.width = w, .height = h, .formats = &halfFormat});
    // The row image in half floats: it is rounded once more each pass than the streaks were
    // when each pass blurred at both heights.
    createRenderTarget(&streakRowTarget, {.width = w, .height = h, .formats = &halfFormat});
}

void renderLensFlares(uint32_t shadedColour, const uint32_t* bloomLevels, int count) {
    renderGhosts(bloomLevels, count);
    renderStreaks(shadedColour);
}

int streakRows(float door, int height) {
    if (!(door > 0.0f)) return 0;
    if (door >= 1.0f) return height;
    // Row y streaks while its centre (y + 0.5) / height lies below the door; one more row
    // covers the rounding of the interpolated coordinate.
    const int rows = int(std::ceil(door * float(height))) + 1;
    return rows < height ? rows : height;
}

uint32_t lensFlareTexture() { return texture(&flareTarget, 0); }
uint32_t streakTexture() { return lastStreakTexture; }
