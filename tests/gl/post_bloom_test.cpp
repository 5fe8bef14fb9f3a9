// Bright pass and bloom: the keyed threshold, its 0..1 range, the level sizes, the pass
// gain of the Gaussian and the zero-pass hand-through.
#include "post_test_support.h"

#include <cmath>

using namespace post_test;

namespace {

// Fills the shading colour with one value and runs the bright pass; returns texel (20, 20).
Rgb brightOf(Rgb colour, float luminance, float threshold, float offset) {
    postVariables.bloomLuminance = luminance;
    postVariables.bloomThreshold = threshold;
    postVariables.bloomOffset = offset;
    bindRenderTarget(&shadingTarget, GL_FRAMEBUFFER);
    const float value[4] = {colour.r, colour.g, colour.b, 1.0f};
    glClearBufferfv(GL_COLOR, 0, value);
    brightPass();
    return texelRgb(readTexture(texture(&brightTarget, 0), 3), windowWidth, 20, 20);
}

// The bright pass computed on the host.
Rgb hostBright(Rgb c, double luminance, double threshold, double offset) {
    const double X = 0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b;
    const double Y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    const double Z = 0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b;
    const double x = X / (X + Y + Z), y = Y / (X + Y + Z);
    const double key = std::max(0.0, 1.5 - 1.5 / (luminance * 0.1 + 1)) + 0.1;
    const double bright = std::max(key * Y / luminance - threshold, 0.0);
    const double Yk = bright / (offset + bright);
    const double Xk = Yk * x / y, Zk = Yk * (1 - x - y) / y;
    auto unit = [](double v) { return float(std::min(1.0, std::max(0.0, v))); };
    return {unit(3.2405 * Xk - 1.5371 * Yk - 0.4985 * Zk), unit(-0.9693 * Xk + 1.8760 * Yk + 0.0416 * Zk),
            unit(0.0556 * Xk - 0.2040 * Yk + 1.0572 * Zk)};
}

int textureWidth(uint32_t texture, int level = 0) {
    int w = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    return w;
}

int textureHeight(uint32_t texture) {
    int h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    return h;
}

}  // namespace

TEST(PostBloom, BrightPassKeepsOnlyWhatExceedsTheKeyedThreshold) {
    ensurePostChain();
    quietVariables();
    struct Case {
        Rgb colour;
        float luminance, threshold, offset;
    };
    const Case zeroCases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, 0.5f},       // black: no chromaticity
        {{0.0f, 0.0f, 0.0f}, 0.5f, -1.0f, 0.5f},      // black even under a negative threshold
        {{2.0f, 2.0f, 2.0f}, 0.5f, 1.0f, 0.5f},       // keyed luminance 0.69 is below 1
        {{100.0f, 100.0f, 100.0f}, 0.0f, 1.0f, 0.5f}, // a zero key scales nothing
    };
    for (const Case& c : zeroCases) {
        const Rgb out = brightOf(c.colour, c.luminance, c.threshold, c.offset);
        EXPECT_EQ(out.r, 0.0f);
        EXPECT_EQ(out.g, 0.0f);
        EXPECT_EQ(out.b, 0.0f);
    }
    const Rgb mid = {8.0f, 4.0f, 2.0f};
    const Rgb expected = hostBright(mid, 0.5, 1.0, 0.5);
    const Rgb out = brightOf(mid, 0.5f, 1.0f, 0.5f);
    EXPECT_GT(expected.r, 0.1f);
    EXPECT_NEAR(out.r, expected.r, 2e-3);
    EXPECT_NEAR(out.g, expected.g, 2e-3);
    EXPECT_NEAR(out.b, expected.b, 2e-3);
}

TEST(PostBloom, VeryBrightPixelsApproachButNeverExceedOne) {
    ensurePostChain();
    quietVariables();
    float previous = 0.0f;
    for (float level : {20.0f, 200.0f, 2000.0f}) {
        const Rgb white = brightOf({level, level, level}, 0.5f, 1.0f, 0.5f);
        EXPECT_GT(white.g, previous) << level;
        EXPECT_LE(white.r, 1.0f);
        EXPECT_LE(white.g, 1.0f);
        EXPECT_LE(white.b, 1.0f);
        previous = white.g;
    }
    EXPECT_GT(previous, 0.99f);
    const Rgb red = brightOf({60000.0f, 0.0f, 0.0f}, 0.5f, 1.0f, 0.5f);  // out of gamut before the clamp
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_GE(red.g, 0.0f);
}

TEST(PostBloom, LevelsHalveInSizeAndZeroPassesHandTheInputThrough) {
    ensurePostChain();
    EXPECT_EQ(getLevelCount(), 3u);
    const uint32_t input = texture(&brightTarget, 0);
    blurBloom(input, 0);
    uint32_t levels[3];
    getBloomTextures(levels, 3);
    for (uint32_t level : levels) EXPECT_EQ(level, input);

    blurBloom(input, 1);
    getBloomTextures(levels, 3);
    // Level 0 keeps its taps and its source level but is stored at half size like level 1:
    // its image is as smooth as the half-size source it blurs.
    for (int i = 0; i < 3; ++i) {
        const int shift = i > 1 ? i : 1;
        EXPECT_NE(levels[i], input);
        EXPECT_EQ(textureWidth(levels[i]), windowWidth >> shift) << i;
        EXPECT_EQ(textureHeight(levels[i]), windowHeight >> shift) << i;
    }
    setLevelCount(9);
    EXPECT_EQ(getLevelCount(), 3u) << "never more levels than were made";
    setLevelCount(3);
}

TEST(PostBloom, EachPassGainsTenPercentOnAFlatImage) {
    ensurePostChain();
    quietVariables();
    const Rgb flat = brightOf({4.0f, 4.0f, 4.0f}, 0.5f, 1.0f, 0.5f);
    for (int passes : {1, 2}) {
        blurBloom(texture(&brightTarget, 0), passes);
        uint32_t levels[3];
        getBloomTextures(levels, 3);
        const double gain = std::pow(1.05 * 1.05, passes);
        for (int i = 0; i < 3; ++i) {
            const Rgb c = texelRgb(readTexture(levels[i], 3), windowWidth >> i, 5, 5);
            EXPECT_NEAR(c.g, flat.g * gain, 0.035 * flat.g * gain) << "level " << i << " passes " << passes;
        }
    }
}
