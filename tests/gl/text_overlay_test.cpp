// The text overlay: alpha follows txt_fade, empty lines draw nothing, lines are centred
// by their advance widths, and the depth test is back on afterwards.
#include "gl_test_context.h"
#include "passes/text_overlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Zero framebuffer means the canvas has not been built yet; canvas() uses that as its only
// "already built" test.
struct TextCanvas {
    GLuint framebuffer = 0, colour = 0;
    int width = 0, height = 0;
};

// A target of twice the window size, as the show's text target is.
TextCanvas& canvas() {
    // Shared by every test in this file: built on the first call, after which the non-zero
    // framebuffer makes each later call return at once.
    static TextCanvas c;
    if (c.framebuffer) return c;
    ensureGlContext(320, 180);
    c.width = 2 * windowWidth;
    c.height = 2 * windowHeight;
    glGenTextures(1, &c.colour);
    glBindTexture(GL_TEXTURE_2D, c.colour);
    // A float RGBA target, so glReadPixels with GL_FLOAT gets back the alpha drawText wrote (for
    // example exactly 1.0 at full fade) rather than an 8-bit value.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, c.width, c.height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &c.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.colour, 0);
    // The font needs the context made above; any console output from creating it is captured
    // instead of printed.
    captureConsole([] { createTextFont(); });
    return c;
}

std::vector<float> drawAndRead(const char* const* lines, const int* lengths, int n, float y, float fade) {
    TextCanvas& c = canvas();
    glBindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    glViewport(0, 0, c.width, c.height);
    glClearColor(0, 0, 0, 0);
    // Cleared to transparent black on every call, so the pixels read back hold only this call's
    // text.
    glClear(GL_COLOR_BUFFER_BIT);
    // The fade is a global read by drawText, so it must be set before the draw.
    textOverlayFade = fade;
    drawText(lines, lengths, n, y);
    std::vector<float> pixels(size_t(c.width) * size_t(c.height) * 4);
    glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

struct Ink {
    int pixels = 0;
    float maxAlpha = 0, maxColour = 0;
    // These start beyond any real column, so a read with no inked pixel keeps pixels at 0, minX
    // huge and maxX at -1.
    int minX = 1 << 30, maxX = -1;
};

Ink inkOf(const std::vector<float>& pixels, int width) {
    Ink ink;
    for (size_t i = 0; i < pixels.size() / 4; ++i) {
        const float* p = &pixels[i * 4];
        // Colour is tracked on every pixel, before the alpha skip, so a 0 here means no pixel
        // anywhere was given any colour.
        ink.maxColour = std::max({ink.maxColour, p[0], p[1], p[2]});
        if (p[3] <= 0) continue;
        ++ink.pixels;
        ink.maxAlpha = std::max(ink.maxAlpha, p[3]);
        // Rows are width pixels long, so the column is the pixel index modulo width.
        const int x = int(i % size_t(width));
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
    }
    return ink;
}

}  // namespace

TEST(TextOverlay, AlphaFollowsTheFadeAndTheLettersAreBlack) {
    TextCanvas& c = canvas();
    ASSERT_TRUE(textFont.available) << "no font: install fonts-dejavu-extra";
    const char* title[] = {"V E S M A R I K A"};
    const int length[] = {17};
    const Ink full = inkOf(drawAndRead(title, length, 1, -0.25f, 1.0f), c.width);
    EXPECT_GT(full.pixels, 50);  // the face scales with the window: small here
    EXPECT_EQ(full.maxAlpha, 1.0f);
    EXPECT_EQ(full.maxColour, 0.0f);
    const Ink none = inkOf(drawAndRead(title, length, 1, -0.25f, 0.0f), c.width);
    EXPECT_EQ(none.pixels, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(TextOverlay, LinesAreCentredAndEmptyLinesDrawNothing) {
    TextCanvas& c = canvas();
    ASSERT_TRUE(textFont.available);
    const char* word[] = {"tarn"};
    const int wordLength[] = {4};
    const Ink centred = inkOf(drawAndRead(word, wordLength, 1, 0.0f, 1.0f), c.width);
    ASSERT_GT(centred.pixels, 0);
    // The midpoint of the inked columns must lie within 12 pixels of the canvas centre.
    EXPECT_NEAR((centred.minX + centred.maxX) / 2.0, c.width / 2.0, 12.0);

    // Trailing spaces count in the width, so the line moves left.
    const char* spaced[] = {"tarn      "};
    const int spacedLength[] = {10};
    const Ink shifted = inkOf(drawAndRead(spaced, spacedLength, 1, 0.0f, 1.0f), c.width);
    // Six trailing spaces widen the centred line by six advances, moving its start left by three;
    // the ink must end at least one and a half advances further left.
    EXPECT_LT(shifted.maxX, centred.maxX - 3 * textFont.advance[' '] / 2);

    const char* empty[] = {""};
    const int zero[] = {0};
    EXPECT_EQ(inkOf(drawAndRead(empty, zero, 1, 0.0f, 1.0f), c.width).pixels, 0);
}
