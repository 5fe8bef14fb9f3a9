// Final pass and FXAA through the whole chain: the grades, brightness and gamma on a known
// colour, the letterbox band, the forward layer and the text overlay's alpha; a pass program
// that did not build is never used.
#include "gpu/program.h"
#include "post/final_pass.h"
#include "post/post_pass.h"
#include "post_test_support.h"
#include "view/render_size.h"

#include <algorithm>
#include <cmath>

using namespace post_test;

namespace {

// A pre-lit colour that the R11F_G11F_B10F shading target stores exactly.
constexpr Rgb kBase = {0.5f, 0.25f, 0.125f};

void clearTarget(const RenderTarget& target, Rgb colour, float alpha) {
    bindRenderTarget(&target, GL_FRAMEBUFFER);
    const float value[4] = {colour.r, colour.g, colour.b, alpha};
    glClearBufferfv(GL_COLOR, 0, value);
    unbindRenderTarget();
}

// One frame of the chain over a flat pre-lit G-buffer, no forward layer and no text.
void renderFlatFrame() {
    writeGBuffer(GSample{kBase, {0, 1, 0}, {0, 0, 1}, 1.0f, 0.5f});
    renderPostChain();
}

// The final pass on the host for the flat image: the fringe weights with chr_abb 0 (1.0,
// 1.02, 1.02), the grade, brightness and gamma.
Rgb hostFinal(int grade, double bright, double uvY) {
    double c[3] = {kBase.r * 1.0, kBase.g * 1.02, kBase.b * 1.02};
    switch (grade) {
    case 1:
    case 2:
        c[1] *= uvY * 0.7;
        c[2] *= uvY * 0.7;
        for (double& v : c) v = grade == 1 ? std::pow(v, 1.1) : std::pow(v, 1.2) * 1.5;
        break;
    case 3:
        c[0] *= 0.5 * 0.9 + 0.5 * uvY * 0.6;
        c[1] *= 0.5 * 0.9 + 0.5 * uvY * 1.0;
        for (double& v : c) v = std::pow(v, 1.2) * 1.5;
        break;
    case 4: {
        const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        for (double& v : c) v = v + (length - v) * 0.2;
        break;
    }
    case 5:
        c[1] *= 0.4 + uvY * 0.8;
        c[2] *= 0.4 + uvY * 0.8;
        for (double& v : c) v *= 1.5;
        break;
    default:
        break;
    }
    for (double& v : c) v = std::pow(v * (1 + bright), 0.45);
    return {float(c[0]), float(c[1]), float(c[2])};
}

Rgb windowPixel(const std::vector<float>& pixels, int x, int y) { return texelRgb(pixels, windowWidth, x, y); }

void expectRgbNear(Rgb actual, Rgb expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

constexpr float kWindowTolerance = 1.5f / 255.0f;  // the window keeps 8 bits a channel

}  // namespace

TEST(PostFinal, GradesBrightnessAndGammaOnAKnownColour) {
    ensurePostChain();
    quietVariables();
    clearTarget(forwardTarget, {0, 0, 0}, 0.0f);
    const int x = 30, y = 60;
    const double uvY = (y + 0.5) / windowHeight;
    for (int grade : {0, 1, 2, 3, 4, 5, 6, -1}) {
        for (float bright : {0.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << "grade " << grade << " bright " << bright);
            postVariables.grade = float(grade) + 0.7f * (grade >= 0 ? 1.0f : -1.0f);  // truncated
            postVariables.brightness = bright;
            renderFlatFrame();
            const Rgb actual = texelRgb(readTexture(texture(&finalTarget, 0), 3), windowWidth, x, y);
            const Rgb expected = hostFinal(grade, bright, uvY);
            expectRgbNear(actual, expected, 1e-4f);
        }
    }
}

TEST(PostFinal, OnlyTheLetterboxBandReachesTheWindow) {
    int firstRow = 0, rows = 0;
    letterboxBand(720, 0.74f, &firstRow, &rows);
    EXPECT_EQ(firstRow, 93);
    EXPECT_EQ(rows, 532);

    ensurePostChain();
    quietVariables();
    clearTarget(forwardTarget, {0, 0, 0}, 0.0f);
    renderFlatFrame();
    const std::vector<float> pixels = readWindow();
    letterboxBand(windowHeight, 0.74f, &firstRow, &rows);
    const Rgb inside = hostFinal(0, 0.0, 0.5);
    for (int y = 0; y < windowHeight; ++y) {
        const bool band = y >= firstRow && y < firstRow + rows;
        for (int x : {0, windowWidth / 2, windowWidth - 1}) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            expectRgbNear(windowPixel(pixels, x, y), band ? inside : Rgb{0, 0, 0}, band ? kWindowTolerance : 0.0f);
        }
    }
}

// The start-up warm-up draws the whole chain through a one-pixel scissor box: the box stays
// in force through every pass, so the window keeps its colour everywhere else.
TEST(PostFinal, ACallersScissorBoxHoldsThroughTheChain) {
    ensurePostChain();
    quietVariables();
    clearTarget(forwardTarget, {0, 0, 0}, 0.0f);
    writeGBuffer(GSample{kBase, {0, 1, 0}, {0, 0, 1}, 1.0f, 0.5f});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    const int x = windowWidth / 2, y = windowHeight / 2;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, 1, 1);
    renderPostChain();
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(scissorOn);
    EXPECT_EQ(box[0], x);
    EXPECT_EQ(box[1], y);
    EXPECT_EQ(box[2], 1);
    EXPECT_EQ(box[3], 1);

    // (The pixel inside the box blends neighbours that were never drawn: its value is not
    // the point here.)
    const std::vector<float> pixels = readWindow();
    for (int py : {0, y - 1, y + 1, windowHeight - 1}) {
        for (int px : {0, x - 1, x + 1, windowWidth - 1}) {
            SCOPED_TRACE(testing::Message() << "pixel " << px << "," << py);
            expectRgbNear(windowPixel(pixels, px, py), Rgb{0, 1, 0}, 0.0f);
        }
    }
}

TEST(PostFinal, ForwardLayerShowsOnlyWithoutText) {
    ensurePostChain();
    quietVariables();
    clearTarget(forwardTarget, {1.0f, 0.0f, 0.0f}, 1.0f);
    clearTarget(textTarget, {0, 0, 0}, 0.0f);
    renderFlatFrame();
    expectRgbNear(windowPixel(readWindow(), 80, 45), {1.0f, 0.0f, 0.0f}, kWindowTolerance);
    for (float index : {1.0f, 2.9f}) {
        postVariables.textIndex = index;
        renderFlatFrame();
        expectRgbNear(windowPixel(readWindow(), 80, 45), hostFinal(0, 0.0, 0.5), kWindowTolerance);
    }
    clearTarget(forwardTarget, {0, 0, 0}, 0.0f);
}

TEST(PostFinal, TextAlphaFollowsTheFadeThroughTheTwoByTwoAverage) {
    ensurePostChain();
    quietVariables();
    clearTarget(forwardTarget, {0, 0, 0}, 0.0f);
    postVariables.textIndex = 1.0f;
    const Rgb base = hostFinal(0, 0.0, 0.5);
    struct Case {
        float fade;
        float visible;  // the part of the picture that shows through the black text
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, 0.0f}, Case{0.5f, 0.5f}}) {
        clearTarget(textTarget, {0, 0, 0}, c.fade);  // black letters of alpha txt_fade everywhere
        renderFlatFrame();
        const Rgb expected = {base.r * c.visible, base.g * c.visible, base.b * c.visible};
        expectRgbNear(windowPixel(readWindow(), 80, 45), expected, kWindowTolerance);
    }
    // One text texel in four: each window pixel averages a 2 x 2 block to a quarter alpha.
    std::vector<float> sparse(size_t(textTarget.width) * size_t(textTarget.height) * 4, 0.0f);
    for (int y = 0; y < textTarget.height; y += 2)
        for (int x = 0; x < textTarget.width; x += 2) sparse[(size_t(y) * size_t(textTarget.width) + size_t(x)) * 4 + 3] = 1.0f;
    glBindTexture(GL_TEXTURE_2D, texture(&textTarget, 0));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textTarget.width, textTarget.height, GL_RGBA, GL_FLOAT, sparse.data());
    renderFlatFrame();
    expectRgbNear(windowPixel(readWindow(), 80, 45), {0.75f * base.r, 0.75f * base.g, 0.75f * base.b}, kWindowTolerance);
    postVariables.textIndex = 0.0f;
    renderFlatFrame();
    expectRgbNear(windowPixel(readWindow(), 80, 45), base, kWindowTolerance);
}

TEST(PostPass, AProgramThatDidNotBuildIsNotUsed) {
    ensurePostChain();
    ShaderProgram current{};
    buildEmbeddedProgram(&current, {"common_functions.glsl", "copy_tex.glsl"});
    ASSERT_TRUE(useProgram(&current));
    const ShaderProgram failed{};  // never linked
    EXPECT_FALSE(useProgram(&failed));
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(GLuint(inUse), current.program) << "the failed program must not replace the bound one";
    glUseProgram(0);
    destroyProgram(&current);
}

namespace {

// The framebuffer `fbo` of w x h as RGB bytes, row 0 at the bottom.
std::vector<uint8_t> readFramebufferBytes(uint32_t fbo, int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

}  // namespace

// The picture in windows of any size, read back: it spans the rectangle of its aspect,
// centred, the letterbox band lit across its whole width, and everything else is black.
// The window is a framebuffer of the table's size, so the test needs no screen that big.
TEST(PostFinal, ThePictureFillsAnyWindowWithItsAspectKept) {
    ensurePostChain();
    quietVariables();
    clearTarget(forwardTarget, {0, 0, 0}, 0.0f);
    const int savedWidth = windowWidth, savedHeight = windowHeight;
    const struct {
        int width, height;
        PictureRect rect;
    } windows[] = {
        {1920, 1080, {0, 0, 1920, 1080}},
        {1280, 720, {0, 0, 1280, 720}},
        {1024, 768, {0, 96, 1024, 576}},
        {2560, 1080, {320, 0, 1920, 1080}},
        {720, 1280, {0, 437, 720, 405}},
    };
    int bandFirst = 0, bandRows = 0;
    letterboxBand(renderHeight, 0.74f, &bandFirst, &bandRows);
    const Rgb inside = hostFinal(0, 0.0, 0.5);
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << "window " << w.width << "x" << w.height);
        const TextureFormat format[] = {{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w.width, w.height}};
        RenderTarget window = {};
        captureConsole([&] { createRenderTarget(&window, {.width = w.width, .height = w.height, .formats = format}); });
        windowFramebuffer = window.framebuffer;
        windowWidth = w.width;
        windowHeight = w.height;
        renderFlatFrame();
        const std::vector<uint8_t> pixels = readFramebufferBytes(window.framebuffer, w.width, w.height);
        windowFramebuffer = 0;
        windowWidth = savedWidth;
        windowHeight = savedHeight;
        destroyRenderTarget(&window);

        // The lit pixels' bounding box, and nothing lit outside the picture's rectangle.
        int left = w.width, right = -1, bottom = w.height, top = -1, litOutside = 0;
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                const uint8_t* p = &pixels[(size_t(y) * size_t(w.width) + size_t(x)) * 3];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                left = std::min(left, x), right = std::max(right, x);
                bottom = std::min(bottom, y), top = std::max(top, y);
                const bool inRect = x >= w.rect.x && x < w.rect.x + w.rect.width && y >= w.rect.y &&
                                    y < w.rect.y + w.rect.height;
                if (!inRect) ++litOutside;
            }
        EXPECT_EQ(litOutside, 0);
        EXPECT_EQ(left, w.rect.x);
        EXPECT_EQ(right, w.rect.x + w.rect.width - 1);
        // The band's rows scaled by the picture's scale; the filter softens one source row
        // at each edge.
        const double scale = double(w.rect.height) / renderHeight;
        EXPECT_NEAR(bottom, w.rect.y + bandFirst * scale, scale + 1);
        EXPECT_NEAR(top + 1, w.rect.y + (bandFirst + bandRows) * scale, scale + 1);
        const double aspect = double(right - left + 1) / (double(top - bottom + 1) * renderHeight / bandRows);
        EXPECT_NEAR(aspect, 16.0 / 9.0, 16.0 / 9.0 * 0.03);
        // Inside the band, away from its softened edges, the flat colour.
        const int middleRow = w.rect.y + w.rect.height / 2;
        for (int x : {w.rect.x, w.rect.x + w.rect.width / 2, w.rect.x + w.rect.width - 1}) {
            const uint8_t* p = &pixels[(size_t(middleRow) * size_t(w.width) + size_t(x)) * 3];
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << middleRow);
            expectRgbNear(Rgb{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f}, inside, kWindowTolerance);
        }
    }
}
