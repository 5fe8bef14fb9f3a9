// Depth of field: a zero circle and a sample count below 2 return the input exactly;
// a blurred background never takes the colour of a sharp foreground.
#include "post_test_support.h"
#include "view/render_size.h"

#include <cmath>

using namespace post_test;

namespace {

// An R11F_G11F_B10F-exact pattern: a different colour in every 8 x 8 block.
std::vector<float> blockPattern() {
    std::vector<float> texels(size_t(windowWidth) * size_t(windowHeight) * 3);
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            float* t = &texels[(size_t(y) * size_t(windowWidth) + size_t(x)) * 3];
            t[0] = float((x / 8) % 4) * 0.25f;
            t[1] = float((y / 8) % 4) * 0.5f;
            t[2] = float(((x + y) / 8) % 2);
        }
    return texels;
}

uint32_t distanceTexture(float top, float bottom) {
    std::vector<float> distance(size_t(windowWidth) * size_t(windowHeight));
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x)
            distance[size_t(y) * size_t(windowWidth) + size_t(x)] = y >= windowHeight / 2 ? top : bottom;
    return makeTexture(windowWidth, windowHeight, GL_R32F, GL_RED, distance.data());
}

}  // namespace

TEST(PostDepthOfField, NoBlurReturnsTheInputExactly) {
    ensurePostChain();
    const std::vector<float> pattern = blockPattern();
    const uint32_t colour = makeTexture(windowWidth, windowHeight, GL_R11F_G11F_B10F, GL_RGB, pattern.data());
    const uint32_t distance = distanceTexture(9000.0f, 100.0f);  // far from the 2000 focus
    struct Case {
        float maxCoc, samples;
    };
    for (const Case c : {Case{0.0f, 8.0f}, Case{3.0f, 0.0f}, Case{3.0f, 0.9f}, Case{3.0f, -2.0f}, Case{3.0f, 1.0f},
                         Case{3.0f, 1.9f}}) {
        SCOPED_TRACE(testing::Message() << "dof_coc " << c.maxCoc << " dof_n " << c.samples);
        quietVariables();
        depthOfFieldVariables.maxCoc = c.maxCoc;
        depthOfFieldVariables.samples = c.samples;
        applyDepthOfField(colour, distance);
        const std::vector<float> result = readTexture(depthOfFieldTexture(), 3);
        size_t differing = 0;
        while (differing < pattern.size() && result[differing] == pattern[differing]) ++differing;
        EXPECT_EQ(differing, pattern.size()) << "first difference at pixel " << differing / 3 << ": "
                                             << result[differing] << " instead of " << pattern[differing];
    }
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &distance);
}

TEST(PostDepthOfField, BlurredBackgroundSkipsTheSharpForeground) {
    ensurePostChain();
    // Top half in focus and red, bottom half far behind it and blue.
    std::vector<float> halves(size_t(windowWidth) * size_t(windowHeight) * 3, 0.0f);
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) halves[(size_t(y) * size_t(windowWidth) + size_t(x)) * 3 + (y >= windowHeight / 2 ? 0 : 2)] = 1.0f;
    const uint32_t colour = makeTexture(windowWidth, windowHeight, GL_R11F_G11F_B10F, GL_RGB, halves.data());
    const uint32_t distance = distanceTexture(2000.0f, 20000.0f);
    quietVariables();
    depthOfFieldVariables.maxCoc = 3.0f;
    depthOfFieldVariables.samples = 6.0f;
    applyDepthOfField(colour, distance);
    const std::vector<float> result = readTexture(depthOfFieldTexture(), 3);
    for (int y = 0; y < windowHeight; ++y) {
        const Rgb c = texelRgb(result, windowWidth, 80, y);
        if (y >= windowHeight / 2) {
            EXPECT_EQ(c.r, 1.0f) << "row " << y;  // zero circle: untouched
            EXPECT_EQ(c.b, 0.0f) << "row " << y;
        } else {
            EXPECT_LT(c.r, 0.05f) << "row " << y;
            EXPECT_GT(c.b, 0.95f) << "row " << y;
        }
    }
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &distance);
}

TEST(PostDepthOfField, OutOfFocusPointSpreadsIntoAHexagon) {
    ensurePostChain();
    std::vector<float> dark(size_t(windowWidth) * size_t(windowHeight) * 3, 0.0f);
    const int sx = 80, sy = 45;
    for (int c = 0; c < 3; ++c) dark[(size_t(sy) * size_t(windowWidth) + sx) * 3 + size_t(c)] = 64.0f;
    const uint32_t colour = makeTexture(windowWidth, windowHeight, GL_R11F_G11F_B10F, GL_RGB, dark.data());
    const uint32_t distance = distanceTexture(20000.0f, 20000.0f);  // everything out of focus by the most
    quietVariables();
    // The circle is stated in pixels of the 720-row picture: 3 pixels of this window.
    depthOfFieldVariables.maxCoc = 3.0f / designPixel();
    depthOfFieldVariables.scale = 100.0f;  // 180 from the focus: the circle is the most
    depthOfFieldVariables.samples = 4.0f;
    applyDepthOfField(colour, distance);
    const std::vector<float> result = readTexture(depthOfFieldTexture(), 3);
    // The 90-degree line gathers upward: the pixels 3, 6 and 9 rows below the point see it.
    for (int k = 1; k <= 3; ++k) EXPECT_GT(texelRgb(result, windowWidth, sx, sy - 3 * k).g, 0.5f) << k;
    EXPECT_LT(texelRgb(result, windowWidth, sx, sy).g, 64.0f);
    EXPECT_EQ(texelRgb(result, windowWidth, sx, sy + 12).g, 0.0f);
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &distance);
}
