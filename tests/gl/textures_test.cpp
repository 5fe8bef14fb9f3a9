// Procedural textures: the tile pattern against its formula, a failed bake, and the noise
// texture continuing the shared random generator.
#include "gl_test_context.h"
#include "passes/textures.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "view/frame_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void ensureQuad() {
    ensureGlContext();
    // startUpFrame runs only while the quad mesh is unset, so it runs once for the whole test
    // binary.
    if (!frameState.quadMesh) captureConsole([] { startUpFrame(windowWidth, windowHeight); });
}

// The caller must pass the texture's true size: glGetTexImage writes all of level 0 into a buffer
// sized width*height*4.
std::vector<float> readTexture(GLuint name, int width, int height) {
    std::vector<float> texels(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    return texels;
}

}  // namespace

TEST(Textures, TileTextureIsTheBumpCheckerWithSignedAlpha) {
    ensureQuad();
    captureConsole([] { createTileTexture(); });
    ASSERT_NE(tileTexture, -1);
    const std::vector<float> texels = readTexture(GLuint(tileTexture), 256, 256);
    float lowestAlpha = 1;
    for (int y = 0; y < 256; y += 7) {
        for (int x = 0; x < 256; x += 5) {
            // Sampled at texel centres, for example x = 0 gives u = 0.5/256.
            const float u = (float(x) + 0.5f) / 256.0f, v = (float(y) + 0.5f) / 256.0f;
            // Five periods across the tile give r in -1..1; red is r clamped to 0..1, while alpha
            // keeps the sign.
            const float r = std::sin(u * 2.0f * 3.14f * 5.0f) * std::sin(v * 2.0f * 3.14f * 5.0f);
            const float* t = &texels[(size_t(y) * 256 + size_t(x)) * 4];
            // Half floats keep about three decimal digits.
            EXPECT_NEAR(t[0], std::fmax(0.0f, std::fmin(1.0f, r)), 2e-3f) << x << "," << y;
            EXPECT_NEAR(t[3], r, 2e-3f) << x << "," << y;
            lowestAlpha = std::fmin(lowestAlpha, t[3]);
        }
    }
    // Only a signed format can hold this, so alpha near -1 shows the negative half survived.
    EXPECT_LT(lowestAlpha, -0.9f);
    GLint wrap = 0;
    // Queries the tile texture, which readTexture left bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);

    // Baking again replaces the old tile texture.
    const int first = tileTexture;
    captureConsole([] { createTileTexture(); });
    EXPECT_NE(tileTexture, first);
    EXPECT_FALSE(glIsTexture(GLuint(first)));
}

TEST(Textures, SpritesAreBakedAndAFailedBakeGivesMinusOne) {
    ensureQuad();
    const TextureBakeSpec hexagon = {{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 128, 128}, "tex_circle.glsl"};
    int baked = -1;
    captureConsole([&] { baked = bakeTexture(hexagon); });
    ASSERT_NE(baked, -1);
    const std::vector<float> texels = readTexture(GLuint(baked), 128, 128);
    // Texel (64, 64) sits at index (64*128 + 64)*4.
    const float* centre = &texels[(64 * 128 + 64) * 4];
    const float* corner = &texels[0];
    EXPECT_EQ(centre[0], 1.0f);
    EXPECT_EQ(corner[0], 0.0f);
    EXPECT_NEAR(centre[3], 0.3f, 1e-3f);

    const TextureBakeSpec missing = {{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 16, 16}, "no_such_painter.glsl"};
    std::string console = captureConsole([&] { baked = bakeTexture(missing); });
    EXPECT_EQ(baked, -1);
    EXPECT_NE(console.find("GLSL"), std::string::npos) << console;
}

TEST(Textures, NoiseTextureContinuesTheSharedGenerator) {
    ensureQuad();
    setRandomSeed(20834);
    createNoiseTexture();
    ASSERT_NE(frameState.noiseTexture, 0u);
    const std::vector<float> texels = readTexture(frameState.noiseTexture, kNoiseTextureSize, kNoiseTextureSize);
    // Reseeding replays the same sequence the bake consumed, one value per channel in texel order,
    // each scaled by 1/32767.
    setRandomSeed(20834);
    for (size_t i = 0; i < texels.size(); ++i) {
        const float expected = float(nextRandom()) * (1.0f / 32767.0f);
        ASSERT_EQ(texels[i], expected) << "value " << i;
    }
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The bake must leave the unpack alignment at the GL default of 4.
    EXPECT_EQ(alignment, 4);
}
