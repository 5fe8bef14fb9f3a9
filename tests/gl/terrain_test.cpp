// Terrain passes: the LEQUAL draw and its output contract (pre-lit sky at depth 1.0), the
// sky colours against host formulas, the baked textures of the coast and the height-field
// painters that no terrain uses.
#include "passes/terrain.h"
#include "passes/textures.h"
#include "scenes/scene.h"
#include "terrain_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// ---- Host sky formulas (single precision, as the shaders compute them) ----

float dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float fract(float x) { return x - std::floor(x); }
float clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
Vec3 mix3(const Vec3& a, const Vec3& b, float t) { return a * (1.0f - t) + b * t; }

Vec3 hsv2rgb(float h, float s, float v) {
    const float k[3] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const float p = std::fabs(fract(h + k[i]) * 6.0f - 3.0f);
        c[i] = v * (1.0f + (clamp01(p - 1.0f) - 1.0f) * s);
    }
    return Vec3(c[0], c[1], c[2]);
}

// The coast's sky: gradient and glaze, no sun disc.
Vec3 commonSky(const Vec3& rd, const Vec3& s) {
    const float shine = std::max(0.0f, dot3(s, rd));
    const Vec3 glaze = Vec3(1.0f, 0.9f, 0.8f) * (std::pow(shine, 16.0f) * 0.5f);
    Vec3 blue = hsv2rgb(0.6f, 0.6f + 0.4f * rd.y, clamp01(0.5f - 0.5f * rd.y)) * (0.1f + s.y);
    const Vec3 sunColour = mix3(hsv2rgb(0.0f, 0.8f - 0.3f * rd.y, 0.8f), Vec3(1.0f), s.y);
    const Vec3 red = sunColour * (shine * shine);
    const float t = clamp01(2.0f * rd.y - 0.2f + s.y);
    blue = mix3(red, blue, t * t * (3.0f - 2.0f * t));
    return blue + glaze;
}

// The sky-only terrain's night sky.
Vec3 motherShipSky(const Vec3& rd, const Vec3& s) {
    const float shine = std::max(0.0f, dot3(s, rd));
    const float hard = 100.0f * std::pow(0.99991f * shine, 40000.0f);
    const Vec3 glaze = Vec3(1.0f, 0.9f, 0.8f) * (std::pow(shine, 64.0f) * 0.15f);
    const Vec3 blue = hsv2rgb(0.6f, 0.6f + 0.4f * rd.y, std::sqrt(std::fabs(rd.y)) * 0.01f) *
                      (1.0f - std::max(0.0f, rd.y));
    return blue + Vec3(hard) + glaze;
}

// Every pixel at depth 1.0 and a grid of pixels within the half-float colour precision
// (plus the dither) of the host sky.
template <typename Sky>
void expectSkyEverywhere(const TerrainPicture& picture, const Vec3& sun, Sky sky, float dither) {
    for (float d : picture.depth) ASSERT_EQ(d, 1.0f);
    for (int y = 0; y < picture.height; y += picture.height / 4)
        for (int x = 0; x < picture.width; x += picture.width / 5) {
            const Vec3 want = sky(pixelRay(picture, x, y), sun);
            const Vec3 got = pixelColour(picture, x, y);
            const float c[3][2] = {{got.x, want.x}, {got.y, want.y}, {got.z, want.z}};
            for (const auto& pair : c)
                EXPECT_NEAR(pair[0], pair[1], 2e-3f * std::fabs(pair[1]) + dither + 1e-4f)
                    << "pixel " << x << ", " << y;
        }
}

// Texels of generated texture `index` (RGBA floats, bottom row first), `size` square.
std::vector<float> readTerrainTexture(const Terrain* terrain, uint32_t index, int size) {
    std::vector<float> texels(size_t(size) * size_t(size) * 4);
    glBindTexture(GL_TEXTURE_2D, terrainTexture(terrain, index));
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, size);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    return texels;
}

// How well a height field's slope channels (1 and 2, per unit of uv) follow its height
// channel's own differences four texels wide, over a grid of texels: the slope vectors'
// dot product over the product of their lengths, summed; 1 when they agree everywhere.
// Every texel of the grid must have alpha 1.
double slopeAgreement(const std::vector<float>& texels, int size) {
    auto at = [&](int u, int v, int c) { return texels[(size_t(v) * size_t(size) + size_t(u)) * 4 + size_t(c)]; };
    double agree = 0, total = 0;
    const int stride = size / 28 + 1;
    for (int y = 8; y < size - 8; y += stride)
        for (int x = 8; x < size - 8; x += stride) {
            EXPECT_EQ(at(x, y, 3), 1.0f);
            const float dx = (at(x + 2, y, 0) - at(x - 2, y, 0)) * float(size) / 4.0f;
            const float dy = (at(x, y + 2, 0) - at(x, y - 2, 0)) * float(size) / 4.0f;
            agree += double(dx * at(x, y, 1) + dy * at(x, y, 2));
            total += std::sqrt(double(dx * dx + dy * dy) * double(at(x, y, 1) * at(x, y, 1) + at(x, y, 2) * at(x, y, 2)));
        }
    return total > 0 ? agree / total : 0.0;
}

const int kWidth = 64;
const int kHeight = 36;

// A terrain without generated textures; its build must print no compiler message at all.
Terrain* buildQuietly(const char* mainSource) {
    Terrain* terrain = nullptr;
    const std::string console = captureConsole([&] { terrain = createTerrain({.mainSource = mainSource}); });
    EXPECT_EQ(console, "") << mainSource;
    return terrain;
}

}  // namespace

TEST(TerrainPass, RaysThatMissEverythingAreTheHostSkyAtDepthOne) {
    const struct {
        const char* source;
        Vec3 sun;              // normalised before use
        TerrainCamera camera;  // its sun is the one above
        Vec3 (*sky)(const Vec3& rd, const Vec3& sun);
        float dither;
        bool screenUniforms;  // the coast reads its field of view and resolution itself
    } cases[] = {
        // The sky-only terrain, looking slightly away from the sun so that the gradient
        // and glaze vary across the frame.
        {"terrain_mother_ship.glsl", Vec3(2.026f, 0.507f, 0.0f),
         {Vec3(0, 0, 0), Vec3(0.8f, 0.05f, 0.6f), Vec3(0, 1, 0), 60, 15.05f, 10000, Vec3(), 7, 1}, motherShipSky,
         0.001f, false},
        // The coast high above the land, looking 45 degrees up toward the sun's side:
        // every ray climbs.
        {"terrain_coast.glsl", Vec3(2.0f, 1.5f, 0.7f),
         {Vec3(0, 3000, 0), Vec3(0.5f, 3000.7071f, 0.5f), Vec3(0, 1, 0), 45, 40, 1e6f, Vec3(), 0, 3}, commonSky,
         0.0003f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        setUpTerrainFrame(kWidth, kHeight);
        Terrain* terrain = buildQuietly(c.source);
        ASSERT_TRUE(terrain->program.linked);
        Vec3 sun = c.sun;
        normalize(sun);
        TerrainCamera camera = c.camera;
        camera.sun = sun;
        if (c.screenUniforms) {
            glUseProgram(terrain->program.program);
            glUniform1f(8, camera.fov);
            const float resolution[4] = {float(kWidth), float(kHeight), 0, 0};
            glUniform4fv(9, 1, resolution);
        }
        const TerrainPicture picture = drawTerrainPicture(terrain, camera, kWidth, kHeight);
        // Depth 1.0 drawn over a depth buffer cleared to 1.0: only LEQUAL lets it through,
        // and the draw puts the usual LESS back.
        expectSkyEverywhere(picture, sun, c.sky, c.dither);
        GLint depthFunction = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        EXPECT_EQ(depthFunction, GL_LESS);
    }
}

TEST(TerrainPass, ATerrainWhoseProgramFailedDrawsNothing) {
    setUpTerrainFrame(kWidth, kHeight);
    // A shape source has no main(): the build fails with its message and the terrain must
    // not fall back to the fixed pipeline (or the last program) drawing the quad.
    Terrain* terrain = nullptr;
    const std::string console = captureConsole([&] { terrain = createTerrain({.mainSource = "empty_sdf.glsl"}); });
    ASSERT_FALSE(terrain->program.linked);
    EXPECT_NE(console.find("GLSL"), std::string::npos);
    const TerrainCamera camera{Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), 60, 1, 1000, Vec3(0, 1, 0), 0, 0};
    const TerrainPicture picture = drawTerrainPicture(terrain, camera, kWidth, kHeight);
    for (float v : picture.rgb) ASSERT_EQ(v, 0.0f);
    for (float v : picture.depth) ASSERT_EQ(v, 1.0f);
}

TEST(TerrainPass, CoastTexturesAreBakedAtTheirOwnSize) {
    setUpTerrainFrame(kWidth, kHeight);
    const TerrainTextureSpec specs[] = {
        {"terrain_coast_height.glsl", {GL_RGBA16F, GL_RGBA, GL_FLOAT, 1024, 1024}, 1024, 1024},
        {"terrain_textura.glsl", {GL_RGBA16F, GL_RGBA, GL_FLOAT, 512, 512}, 512, 512},
    };
    Terrain* terrain = nullptr;
    const std::string console = captureConsole([&] {
        terrain = createTerrain({.mainSource = "terrain_mother_ship.glsl", .textures = specs, .textureCount = 2});
        generateTerrainTextures(terrain);
    });
    EXPECT_EQ(console.find("GLSL"), std::string::npos) << console;
    ASSERT_TRUE(terrain->texturePrograms[0].linked);
    ASSERT_TRUE(terrain->texturePrograms[1].linked);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    auto read = [&](uint32_t index, int size) { return readTerrainTexture(terrain, index, size); };

    // The bump pattern: one value in all four channels, spread over -1..1.
    const std::vector<float> pattern = read(1, 512);
    float low = 1, high = -1;
    for (size_t i = 0; i < pattern.size(); i += 4) {
        ASSERT_EQ(pattern[i], pattern[i + 1]);
        ASSERT_EQ(pattern[i], pattern[i + 3]);
        low = std::min(low, pattern[i]);
        high = std::max(high, pattern[i]);
    }
    EXPECT_GE(low, -1.0f);
    EXPECT_LT(low, -0.9f);
    EXPECT_LE(high, 1.0f);
    EXPECT_GT(high, 0.9f);

    // The height field: alpha 1 and slopes that agree with the heights' own differences.
    EXPECT_GT(slopeAgreement(read(0, 1024), 1024), 0.9) << "analytic slopes do not follow the height differences";

    // Rebuilding replaces the generating programs (a deleted program lives on while current).
    glUseProgram(0);
    const GLuint before = terrain->texturePrograms[1].program;
    captureConsole([&] { buildTerrainPrograms(terrain); });
    EXPECT_FALSE(glIsProgram(before));
    EXPECT_TRUE(terrain->texturePrograms[1].linked);
}

// A terrain scene's program set-up binds the tile texture to unit 1, or no texture while
// none was baked: never the name -1.
TEST(TerrainPass, TerrainProgramBindsNoTileTextureBeforeOneIsBaked) {
    ensureGlContext();
    const int baked = tileTexture;
    tileTexture = -1;
    Terrain terrain{};
    useTerrainProgram(&terrain);
    glActiveTexture(GL_TEXTURE0 + kTerrainTileTextureUnit);
    GLint bound = -2;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    tileTexture = baked;
    while (glGetError() != GL_NO_ERROR) {
    }  // the empty terrain has no program to take the uniforms
    EXPECT_EQ(bound, 0);
}

// The height-field painters no terrain uses, baked once at their own size.
struct HeightPainter {
    const char* source;
    int size;
    float minSpread;     // least difference between the highest and the lowest texel
    float padHalfSize;   // a level pad of height 0 around the centre, in uv (0: none)
};

void PrintTo(const HeightPainter& painter, std::ostream* out) { *out << painter.source; }

const HeightPainter kHeightPainters[] = {
    {"terrain_zoft_buf_a.glsl", 1024, 0.5f, 0.0f},
    {"terrain_reminder_height.glsl", 512, 0.03f, 0.06f},
};

class HeightPainterBake : public ::testing::TestWithParam<HeightPainter> {};

TEST_P(HeightPainterBake, PaintsHeightsWithSlopesThatFollowThem) {
    const HeightPainter& painter = GetParam();
    setUpTerrainFrame(kWidth, kHeight);
    const TerrainTextureSpec spec{painter.source, {GL_RGBA16F, GL_RGBA, GL_FLOAT, painter.size, painter.size},
                                  painter.size, painter.size};
    Terrain* terrain = nullptr;
    const std::string console = captureConsole([&] {
        terrain = createTerrain({.mainSource = "terrain_mother_ship.glsl", .textures = &spec, .textureCount = 1});
        generateTerrainTextures(terrain);
    });
    EXPECT_EQ(console.find("GLSL"), std::string::npos) << console;
    ASSERT_TRUE(terrain->texturePrograms[0].linked);
    const std::vector<float> texels = readTerrainTexture(terrain, 0, painter.size);
    float low = 1e30f, high = -1e30f;
    for (size_t i = 0; i < texels.size(); i += 4) {
        ASSERT_TRUE(std::isfinite(texels[i]) && std::isfinite(texels[i + 1]) && std::isfinite(texels[i + 2]));
        low = std::min(low, texels[i]);
        high = std::max(high, texels[i]);
    }
    EXPECT_GE(high - low, painter.minSpread);
    if (const char* dir = std::getenv("VESMARIKA_PICTURE_DIR")) {
        std::vector<uint8_t> grey(texels.size() / 4 * 3);
        for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(255.0f * (texels[i / 3 * 4] - low) / (high - low));
        writePng(std::string(dir) + "/" + painter.source + ".png", grey, painter.size, painter.size);
    }
    EXPECT_GT(slopeAgreement(texels, painter.size), 0.9);
    // The pad: every texel well inside it is level at height 0.
    const int pad = int(painter.padHalfSize * 0.9f * float(painter.size));
    for (int v = painter.size / 2 - pad; v < painter.size / 2 + pad; ++v)
        for (int u = painter.size / 2 - pad; u < painter.size / 2 + pad; ++u) {
            const float* texel = &texels[(size_t(v) * size_t(painter.size) + size_t(u)) * 4];
            ASSERT_EQ(texel[0], 0.0f) << u << "," << v;
            ASSERT_EQ(texel[1], 0.0f) << u << "," << v;
            ASSERT_EQ(texel[2], 0.0f) << u << "," << v;
        }
}

INSTANTIATE_TEST_SUITE_P(Unused, HeightPainterBake, ::testing::ValuesIn(kHeightPainters),
                         [](const ::testing::TestParamInfo<HeightPainter>& info) {
                             const std::string name = info.param.source;
                             return name.substr(8, name.size() - 13);
                         });
