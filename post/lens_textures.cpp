/*
 * Draws two fixed images at the render size: a lens overlay of hexagon sprites softened by the
 * bloom blur, and a dirty-lens image of dirt sprites, both as additive point sprites from four
 * seeded point sets. createLensTextures sizes the targets, builds the sprite and copy programs,
 * bakes the sprite textures and generates the point sets, all of which paintLensTextures needs.
 * The overlay borrows the bloom blur with one level, then copies the result back into its own
 * target. resizeLensTextures recreates both targets; the accessors return their textures.
 */
#include "post/lens_textures.h"

#include "gpu/program.h"
#include "gpu/render_target.h"
#include "passes/textures.h"
#include "platform/gl.h"
#include "post/bloom.h"
#include "post/post_pass.h"
#include "runtime/runtime.h"
#include "view/render_size.h"

#include <initializer_list>

namespace {

// One set of sprites: `count` points anywhere on the screen, sizes in pixels drawn
// uniformly from [minSize, maxSize], generated from `seed`.
struct PointSetSpec {
    // Must not exceed kMaxPoints: generatePointSet fills a stack array of that many points.
    int count;
    float minSize;
    float maxSize;
    uint32_t seed;
};

enum PointSetIndex { kOverlay1, kOverlay2, kDirt1, kDirt2, kPointSetCount };

// Used in pairs, drawn by drawSprites(first, 2, ...): the two overlay sets with the hexagon, the
// two dirt sets with the dirt sprites.
constexpr PointSetSpec kPointSets[kPointSetCount] = {
    {32, 95.0f, 205.0f, 1454},
    {32, 189.0f, 305.0f, 18433},
    {64, 6.0f, 14.0f, 13137},
    {64, 3.0f, 5.0f, 20834},
};
constexpr int kMaxPoints = 64;

// A vertex array and its buffer of `count` points, three floats each (x, y, size in pixels).
struct PointSet {
    uint32_t vertexArray;
    uint32_t buffer;
    int count;
};

enum DirtSprite { kDirtSprite1, kDirtSprite2, kDirtSprite3, kDirtSpriteCount };

RenderTarget lensOverlayTarget;
RenderTarget dirtyLensTarget;
ShaderProgram spriteProgram;
ShaderProgram copyProgram;
PointSet pointSets[kPointSetCount];
uint32_t hexagonSprite;
uint32_t dirtSprites[kDirtSpriteCount];

constexpr int kNumDirtyTexturesLocation = 10;
constexpr int kPointScaleLocation = 11;
constexpr int kFirstSpriteUnit = 5;
constexpr int kBlurPasses = 3;

// A square RGBA16F texture of size x size baked from the named shader source.
uint32_t bakeSprite(int size, const char* sourceName) {
    const TextureBakeSpec spec = {{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, size, size}, sourceName};
    const int baked = bakeTexture(spec);
    return baked == -1 ? 0u : uint32_t(baked);  // a failed bake paints nothing
}

PointSet generatePointSet(const PointSetSpec& spec) {
    float points[kMaxPoints * 3];
    setRandomSeed(spec.seed);
    for (int i = 0; i < spec.count; ++i) {
        // x and y map r to -1 + 2r, e.g. r1 = 0.25 gives -0.5; the size interpolates, e.g. r3 =
        // 0.5 in the first set gives 95 + 0.5 * 110 = 150 pixels.
        const float r1 = float(nextRandom()) * (1.0f / 32767.0f);
        const float r2 = float(nextRandom()) * (1.0f / 32767.0f);
        const float r3 = float(nextRandom()) * (1.0f / 32767.0f);
        points[3 * i + 0] = -1.0f + 2.0f * r1;
        points[3 * i + 1] = -1.0f + 2.0f * r2;
        points[3 * i + 2] = spec.minSize + r3 * (spec.maxSize - spec.minSize);
    }
    PointSet set = {0, 0, spec.count};
    // Attribute 0 reads three floats per vertex; unbinding afterwards keeps later calls from
    // changing this vertex array.
    glGenVertexArrays(1, &set.vertexArray);
    glBindVertexArray(set.vertexArray);
    glGenBuffers(1, &set.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, set.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float) * 3 * size_t(spec.count)), points, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return set;
}

// Draws the point sets [first, first + count) as additive sprites, `spriteCount` sprite
// textures chosen by vertex index.
void drawSprites(int first, int count, int spriteCount) {
    // Without the program nothing is drawn and no blend or point state is touched; otherwise that
    // state is switched on only for these draws and switched off again.
    if (!useProgram(&spriteProgram)) return;
    glUniform1i(kNumDirtyTexturesLocation, spriteCount);
    glUniform1f(kPointScaleLocation, designPixel());  // the sizes are of the 720-row picture
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SPRITE);
    // Each sprite adds its colour scaled by its alpha to what the target already holds.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int i = first; i < first + count; ++i) {
        glBindVertexArray(pointSets[i].vertexArray);
        glDrawArrays(GL_POINTS, 0, pointSets[i].count);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_PROGRAM_POINT_SIZE);
}

}  // namespace

void createLensTextures() {
    resizeLensTextures();

    buildEmbeddedProgram(&spriteProgram, {"pp_dirty_lens.glsl"});
    buildEmbeddedProgram(&copyProgram, {"common_functions.glsl", "copy_tex.glsl"});

    hexagonSprite = bakeSprite(128, "tex_circle.glsl");
    dirtSprites[kDirtSprite1] = bakeSprite(256, "tex_dirt.glsl");
    dirtSprites[kDirtSprite2] = bakeSprite(256, "tex_dirt2.glsl");
    dirtSprites[kDirtSprite3] = bakeSprite(256, "tex_dirt3.glsl");

    // In this order: afterwards the shared generator continues from the last set's seed.
    for (int i = 0; i < kPointSetCount; ++i) pointSets[i] = generatePointSet(kPointSets[i]);
}

void resizeLensTextures() {
    for (RenderTarget* target : {&lensOverlayTarget, &dirtyLensTarget})
        if (target->textures) destroyRenderTarget(target);
    const int w = renderWidth, h = renderHeight;
    const TextureFormat format = {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, w, h};
    createRenderTarget(&lensOverlayTarget, {.width = w, .height = h, .formats = &format});
    createRenderTarget(&dirtyLensTarget, {.width = w, .height = h, .formats = &format});
}

void paintLensTextures() {
    beginPass(&lensOverlayTarget);
    bindTexture2D(kFirstSpriteUnit, hexagonSprite);
    drawSprites(kOverlay1, 2, 1);

    // Soften the hexagons with the bloom blur, one level only.
    const unsigned savedLevels = getLevelCount();
    // One level, so the blur works on level 0 alone; the saved count is restored, so later bloom
    // blurs get their own level count back.
    setLevelCount(1);
    blurBloom(texture(&lensOverlayTarget, 0), kBlurPasses);
    uint32_t blurred = 0;
    getBloomTextures(&blurred, 1);
    setLevelCount(savedLevels);

    // The blur's own target is reused by the bloom every frame: keep a copy.
    beginPass(&lensOverlayTarget);
    // Without the copy program the overlay stays as beginPass left it, not the sprites.
    if (useProgram(&copyProgram)) {
        bindTexture2D(0, blurred);
        drawFullScreenQuad();
    }

    beginPass(&dirtyLensTarget);
    // The three dirt sprites sit on units 5, 6 and 7, the count passed to the program.
    for (int i = 0; i < kDirtSpriteCount; ++i) bindTexture2D(kFirstSpriteUnit + i, dirtSprites[i]);
    drawSprites(kDirt1, 2, kDirtSpriteCount);

    // Leaves the default framebuffer bound with a render-size viewport.
    unbindRenderTarget();
    glViewport(0, 0, renderWidth, renderHeight);
}

uint32_t lensOverlayTexture() { return texture(&lensOverlayTarget, 0); }
uint32_t dirtyLensTexture() { return texture(&dirtyLensTarget, 0); }
