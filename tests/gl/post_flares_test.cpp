// Ghosts, halo and streaks: the sample-count and door switches, the half-size images and
// the door height.
#include "post/post_pass.h"
#include "post_test_support.h"

using namespace post_test;

namespace {

// A flat image as every bloom level and as the shaded colour, bright enough to survive
// eight streak passes (each keeps about a quarter).
uint32_t brightImage() {
    static uint32_t name = 0;
    if (!name) {
        std::vector<float> texels(size_t(windowWidth) * size_t(windowHeight) * 3, 60000.0f);
        name = makeTexture(windowWidth, windowHeight, GL_R11F_G11F_B10F, GL_RGB, texels.data());
    }
    return name;
}

void renderFlares() {
    const uint32_t levels[3] = {brightImage(), brightImage(), brightImage()};
    renderLensFlares(brightImage(), levels, 3);
}

// Largest channel value in row y of a half-size image.
float rowMaximum(const std::vector<float>& texels, int width, int y) {
    float most = 0.0f;
    for (int i = y * width * 3; i < (y + 1) * width * 3; ++i) most = std::max(most, texels[size_t(i)]);
    return most;
}

float imageMaximum(uint32_t texture) {
    const std::vector<float> texels = readTexture(texture, 3);
    float most = 0.0f;
    for (float v : texels) most = std::max(most, v);
    return most;
}

}  // namespace

TEST(PostFlares, GhostsAreBlackWithoutSamples) {
    ensurePostChain();
    quietVariables();
    for (float samples : {0.0f, 0.99f, -3.0f}) {
        lensFlareVariables.ghostSamples = samples;
        renderFlares();
        EXPECT_EQ(imageMaximum(lensFlareTexture()), 0.0f) << samples;
    }
    lensFlareVariables.ghostSamples = 20.0f;
    renderFlares();
    EXPECT_GT(imageMaximum(lensFlareTexture()), 0.01f);
}

// Streaks fill the rows below the door that the final pass reads for the letterbox band;
// rows above the door are black, and so are the rows under the band's reach, never drawn.
TEST(PostFlares, StreaksOnlyBelowTheDoor) {
    ensurePostChain();
    quietVariables();
    for (float door : {0.0f, -1.0f}) {
        postVariables.siloDoor = door;
        renderFlares();
        EXPECT_EQ(imageMaximum(streakTexture()), 0.0f) << door;
    }
    const int w = windowWidth / 2, h = windowHeight / 2;
    int first = 0, end = 0;
    rowsReadForBand(h, &first, &end);
    ASSERT_GT(first, 0);
    ASSERT_LT(first, h / 2);
    for (float door : {0.5f, 1.0f}) {
        postVariables.siloDoor = door;
        renderFlares();
        const std::vector<float> streaks = readTexture(streakTexture(), 3);
        for (int y = 0; y < h; ++y) {
            const float uvY = (float(y) + 0.5f) / float(h);
            if (uvY < door && y >= first)
                EXPECT_GT(rowMaximum(streaks, w, y), 0.0f) << "door " << door << " row " << y;
            else
                EXPECT_EQ(rowMaximum(streaks, w, y), 0.0f) << "door " << door << " row " << y;
        }
    }
}

TEST(PostFlares, StreakPassesDrawEveryRowBelowTheDoor) {
    struct Case {
        float door;
        int height, rows;
    };
    const Case cases[] = {
        {-1.0f, 360, 0}, {0.0f, 360, 0},   {0.001f, 360, 2},  {0.5f, 360, 181},
        {0.75f, 90, 69}, {0.999f, 360, 360}, {1.0f, 360, 360}, {7.0f, 45, 45},
    };
    for (const Case& c : cases) {
        const int rows = streakRows(c.door, c.height);
        EXPECT_EQ(rows, c.rows) << c.door;
        // Every row whose centre lies below the door is drawn.
        for (int y = 0; y < c.height; ++y) {
            if ((float(y) + 0.5f) / float(c.height) < c.door) {
                EXPECT_LT(y, rows) << c.door << " row " << y;
            }
        }
    }
}

// The higher copy reaches down from above the door: light only above it, out of reach of
// the rows below it (each reads the full-size input between two rows), streaks the rows
// whose higher copy meets it, and nothing above the door.
TEST(PostFlares, LightAboveTheDoorStreaksBelowItThroughTheHigherCopy) {
    ensurePostChain();
    quietVariables();
    const float door = 0.75f, offset = 0.1f, gap = 0.03f;
    postVariables.siloDoor = door;
    lensFlareVariables.streakYOffset = offset;
    std::vector<float> texels(size_t(windowWidth) * size_t(windowHeight) * 3, 0.0f);
    for (int y = 0; y < windowHeight; ++y) {
        if ((float(y) + 0.5f) / float(windowHeight) >= door + gap)
            std::fill_n(texels.begin() + ptrdiff_t(y) * windowWidth * 3, windowWidth * 3, 60000.0f);
    }
    const uint32_t lightAbove = makeTexture(windowWidth, windowHeight, GL_R11F_G11F_B10F, GL_RGB, texels.data());
    const uint32_t levels[3] = {lightAbove, lightAbove, lightAbove};
    renderLensFlares(lightAbove, levels, 3);

    const int w = windowWidth / 2, h = windowHeight / 2;
    const std::vector<float> streaks = readTexture(streakTexture(), 3);
    int lit = 0;
    for (int y = 0; y < h; ++y) {
        const float uvY = (float(y) + 0.5f) / float(h);
        if (uvY >= door) {
            EXPECT_EQ(rowMaximum(streaks, w, y), 0.0f) << "row " << y;
        } else if (uvY + offset >= door + gap + 0.5f / float(h)) {
            EXPECT_GT(rowMaximum(streaks, w, y), 0.0f) << "row " << y;
            ++lit;
        }
    }
    EXPECT_GE(lit, 2);
    glDeleteTextures(1, &lightAbove);
}
