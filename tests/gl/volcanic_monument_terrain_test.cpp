// The volcanic and monument terrains as whole programs: the silo and its roof door, the
// monument's pulsing tower, and the volcanic terrain's baked relief texture.
#include "passes/terrain.h"
#include "terrain_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const int kWidth = 64;
const int kHeight = 36;
const int kDoorUniform = 2;

// A terrain and its baked textures; no compiler message may be printed.
Terrain* buildQuietly(const char* mainSource, const TerrainTextureSpec* specs = nullptr, uint32_t count = 0) {
    Terrain* terrain = nullptr;
    const std::string console = captureConsole([&] {
        terrain = createTerrain({.mainSource = mainSource, .textures = specs, .textureCount = count});
        generateTerrainTextures(terrain);
    });
    EXPECT_EQ(console.find("GLSL"), std::string::npos) << console;
    return terrain;
}

Vec3 unit(Vec3 v) {
    normalize(v);
    return v;
}

// The world point a pixel's depth puts it at (for pixels below depth 1).
Vec3 hitPoint(const TerrainPicture& picture, int x, int y) {
    const float cx = (float(x) + 0.5f) / float(picture.width) * 2.0f - 1.0f;
    const float cy = (float(y) + 0.5f) / float(picture.height) * 2.0f - 1.0f;
    const float cz = 2.0f * picture.depth[size_t(y) * size_t(picture.width) + size_t(x)] - 1.0f;
    const Mat4& m = picture.clipToWorld;
    const float w = m[3] * cx + m[7] * cy + m[11] * cz + m[15];
    return Vec3((m[0] * cx + m[4] * cy + m[8] * cz + m[12]) / w, (m[1] * cx + m[5] * cy + m[9] * cz + m[13]) / w,
                (m[2] * cx + m[6] * cy + m[10] * cz + m[14]) / w);
}

void expectFinite(const TerrainPicture& picture) {
    for (size_t i = 0; i < picture.rgb.size(); ++i) ASSERT_TRUE(std::isfinite(picture.rgb[i])) << "value " << i;
    for (float d : picture.depth) ASSERT_TRUE(d >= 0.0f && d <= 1.0f);
}

const Vec3 kVolcanicSun = unit(Vec3(0.088f, 1.5f, 0.2f));

TerrainPicture drawVolcanic(Terrain* terrain, const TerrainCamera& camera, float door) {
    glUseProgram(terrain->program.program);
    glUniform1f(kDoorUniform, door);
    return drawTerrainPicture(terrain, camera, kWidth, kHeight);
}

}  // namespace

TEST(VolcanicMonumentTerrain, SiloRoofOpensAsTheDoorValueGrows) {
    setUpTerrainFrame(kWidth, kHeight);
    Terrain* terrain = buildQuietly("terrain_volcanic.glsl");
    ASSERT_TRUE(terrain->program.linked);
    // Straight down the shaft from 400 above the rim, seeing 174 to either side along z:
    // the roof halves lie at 794..826 and slide apart along z by 400 per unit of door
    // value. Through the gap the rays fall down the shaft into the chamber, onto its floor
    // where the tunnel crosses under the shaft (-250).
    const TerrainCamera camera{Vec3(0, 1200, 0), Vec3(0, 0, 0), Vec3(0, 0, 1), 50, 1, 100000, kVolcanicSun, 100, 100};
    const float footprint = 2.0f * std::sin(50.0f * 0.00873f) / float(kWidth);  // a pixel per unit of distance
    int previousRoof = kWidth * kHeight + 1;
    for (float door : {-1.0f, -0.8f, -0.7f, -0.6f, 0.75f}) {
        SCOPED_TRACE(door);
        const TerrainPicture picture = drawVolcanic(terrain, camera, door);
        expectFinite(picture);
        int roof = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // (Slanted rays through a wide gap may run out of march steps: sky there.)
                const bool hit = picture.depth[size_t(y) * kWidth + size_t(x)] < 1.0f;
                if (hit && hitPoint(picture, x, y).y > 790.0f) ++roof;
            }
        const float centre = hitPoint(picture, kWidth / 2, kHeight / 2).y;
        // A hit ends a pixel's width in front of the surface.
        if (door == -1.0f) {
            EXPECT_NEAR(centre, 826.0f + 374.0f * footprint, 1.0f);  // the halves meet over the shaft
            EXPECT_EQ(roof, kWidth * kHeight);
        } else {
            EXPECT_NEAR(centre, -250.0f + 1450.0f * footprint, 1.0f);
            EXPECT_LT(roof, previousRoof);
        }
        previousRoof = roof;
    }
}

TEST(VolcanicMonumentTerrain, SiloChamberIsLitThroughTheShaftAndHazy) {
    setUpTerrainFrame(kWidth, kHeight);
    Terrain* terrain = buildQuietly("terrain_volcanic.glsl");
    // From the chamber's side wall across to the far wall, the shaft's light in between.
    const TerrainCamera camera{Vec3(-500, 0, 0), Vec3(500, -100, 0), Vec3(0, 1, 0), 90, 1, 100000, kVolcanicSun, 100, 100};
    const TerrainPicture open = drawVolcanic(terrain, camera, 0.75f);
    const TerrainPicture shut = drawVolcanic(terrain, camera, -1.0f);
    expectFinite(open);
    expectFinite(shut);
    double openSum = 0, shutSum = 0;
    for (size_t i = 0; i < open.rgb.size(); ++i) openSum += open.rgb[i], shutSum += shut.rgb[i];
    for (float d : open.depth) EXPECT_LT(d, 1.0f);  // walls everywhere: no sky in the chamber
    // The open shaft lets the sun in: the haze and the glint on the floor brighten the
    // chamber. (The haze's shadow rays step 16 beyond the field's distance, so some of them
    // cross the 32-thick roof: the shut chamber keeps a fainter haze.)
    EXPECT_GT(openSum, 1.5 * shutSum);
    EXPECT_GT(openSum / double(open.rgb.size()), 0.01);
}

TEST(VolcanicMonumentTerrain, MarchThatStartsInsideTheRockIsFinite) {
    // The march stops on its first step (index 0): the haze sum is divided by one, not zero.
    setUpTerrainFrame(kWidth, kHeight);
    Terrain* terrain = buildQuietly("terrain_volcanic.glsl");
    const TerrainCamera camera{Vec3(1500, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), 60, 1, 100000, kVolcanicSun, 100, 100};
    const TerrainPicture picture = drawVolcanic(terrain, camera, 0.75f);
    expectFinite(picture);
}

TEST(VolcanicMonumentTerrain, MonumentTowerSinksAndSpringsBackWithEachPulse) {
    setUpTerrainFrame(kWidth, kHeight);
    Terrain* terrain = buildQuietly("terrain_monument.glsl");
    ASSERT_TRUE(terrain->program.linked);
    // From the sunny side, 1000 away at a man's height above the plain, looking up at the top.
    const auto highestTowerHit = [&](float realTime, int* sky) {
        const TerrainCamera camera{Vec3(300, 100, 1000), Vec3(0, 700, 0), Vec3(0, 1, 0), 70, 0.1f, 5000,
                                   Vec3(0, 0, 0), realTime, realTime};
        const TerrainPicture picture = drawTerrainPicture(terrain, camera, kWidth, kHeight);
        expectFinite(picture);
        float highest = -1e9f;
        *sky = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (picture.depth[size_t(y) * kWidth + size_t(x)] == 1.0f) {
                    ++*sky;
                    continue;
                }
                highest = std::max(highest, hitPoint(picture, x, y).y);
            }
        return highest;
    };
    int skyAtRest = 0, skySunk = 0, skyBack = 0;
    // Pulse 0: the full 1300-unit tower. Pulse 0.95 (real time 1.9): sunk by about 650.
    // Real time 2.0 starts the next pulse: standing tall again.
    // (A pixel spans about 40 units at the tower.)
    EXPECT_NEAR(highestTowerHit(0.0f, &skyAtRest), 1300.0f, 60.0f);
    EXPECT_LT(highestTowerHit(1.9f, &skySunk), 800.0f);
    EXPECT_NEAR(highestTowerHit(2.0f, &skyBack), 1300.0f, 60.0f);
    EXPECT_GT(skySunk, skyAtRest);
    EXPECT_EQ(skyBack, skyAtRest);
    EXPECT_GT(skyAtRest, kWidth * kHeight / 10);  // the sky above, seen past the tower
}

TEST(VolcanicMonumentTerrain, VolcanicReliefIsBakedAsOneSmallZeroMeanValue) {
    setUpTerrainFrame(kWidth, kHeight);
    const TerrainTextureSpec spec{"terrain_volcanic_height.glsl", {GL_RGBA16F, GL_RGBA, GL_FLOAT, 1024, 1024}, 1024,
                                  1024};
    Terrain* terrain = buildQuietly("terrain_volcanic.glsl", &spec, 1);
    ASSERT_TRUE(terrain->texturePrograms[0].linked);
    std::vector<float> texels(size_t(1024) * 1024 * 4);
    glBindTexture(GL_TEXTURE_2D, terrainTexture(terrain, 0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    double sum = 0, squares = 0;
    float low = 1, high = -1;
    for (size_t i = 0; i < texels.size(); i += 4) {
        ASSERT_EQ(texels[i], texels[i + 1]);
        ASSERT_EQ(texels[i], texels[i + 2]);
        ASSERT_EQ(texels[i], texels[i + 3]);
        low = std::min(low, texels[i]);
        high = std::max(high, texels[i]);
        sum += texels[i];
        squares += double(texels[i]) * texels[i];
    }
    const double n = double(texels.size() / 4);
    // Four octaves of differences of values in 0..1 weighted 0.5, 0.4, 0.32, 0.256 and
    // divided by 20: within +-0.15 by construction, and a relief, not a constant.
    EXPECT_GT(low, -0.15f);
    EXPECT_LT(high, 0.15f);
    EXPECT_GT(std::sqrt(squares / n - (sum / n) * (sum / n)), 0.005);
    EXPECT_GT(high - low, 0.03f);
}
