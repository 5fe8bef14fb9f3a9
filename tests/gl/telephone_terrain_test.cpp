// The telephone alley of the bomber scene and the march the structure terrains share:
// the sky where the rays escape, dark structures in front of it, the u_Choco erosion, and
// a fog march that stops on its very first step.
#include "passes/terrain.h"
#include "resources/embedded.h"
#include "terrain_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const int kWidth = 96;
const int kHeight = 54;

// Standing in the alley at the height of the wires, looking along it (+z).
const TerrainCamera kAlley{Vec3(2.829139f, 755.2967f, 3385.6133f), Vec3(2.937197f, 755.0136f, 3386.5662f),
                           Vec3(0, 1, 0), 60, 10, 100000, Vec3(0, 0, 0), 130, 4};

float dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The alley's sky, toward the fixed sun normalize(0.05, 0.5, 0.9).
Vec3 alleySky(const Vec3& rd) {
    Vec3 sun(0.05f, 0.5f, 0.9f);
    normalize(sun);
    const float shine = std::max(0.0f, dot3(sun, rd));
    const float shine2 = std::max(0.0f, 0.5f * (1.0f + dot3(sun, rd)));
    const float hard = 400.0f * std::pow(shine, 16000.0f);
    return Vec3(hard + shine2 * shine2, hard + shine2 * shine2 * 0.9f, hard + shine2 * shine2 * 0.8f);
}

float luminance(const Vec3& c) { return (c.x + c.y + c.z) / 3.0f; }

Terrain* telephone() {
    static Terrain* terrain = nullptr;
    if (!terrain) {
        setUpTerrainFrame(kWidth, kHeight);
        const std::string console =
            captureConsole([&] { terrain = createTerrain({.mainSource = "terrain_telephone.glsl"}); });
        EXPECT_EQ(console, "");
    }
    return terrain;
}

}  // namespace

TEST(TelephoneTerrain, DarkStructuresStandInTheGlowingFogUnderTheAlleySky) {
    Terrain* terrain = telephone();
    ASSERT_TRUE(terrain->program.linked);
    const TerrainPicture picture = drawTerrainPicture(terrain, kAlley, kWidth, kHeight);
    int sky = 0, near = 0;
    float nearLight = 0.0f, skyLight = 0.0f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Vec3 got = pixelColour(picture, x, y);
            ASSERT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << x << ", " << y;
            const float depth = picture.depth[size_t(y) * kWidth + size_t(x)];
            if (depth == 1.0f) {
                const Vec3 want = alleySky(pixelRay(picture, x, y));
                EXPECT_NEAR(got.x, want.x, 2e-3f * want.x + 1e-4f) << "sky pixel " << x << ", " << y;
                EXPECT_NEAR(got.z, want.z, 2e-3f * want.z + 1e-4f) << "sky pixel " << x << ", " << y;
                ++sky;
                skyLight += luminance(got);
            } else if (depth < 0.9990f) {  // within about 1000 units at near 10
                ++near;
                nearLight += luminance(got);
            }
        }
    EXPECT_GT(sky, kWidth * kHeight / 50) << "the sky shows above the alley";
    EXPECT_GT(near, kWidth * kHeight / 5) << "walls and slabs stand close on both sides";
    EXPECT_LT(nearLight / float(near), 0.2f * skyLight / float(sky)) << "near structures are dark silhouettes";
}

// From u_Choco 1 on the rear walls and the fence are gone and the rest melts into noise:
// the picture changes, and stays free of NaN.
TEST(TelephoneTerrain, ChocoAboveOneErodesTheAlley) {
    Terrain* terrain = telephone();
    ASSERT_TRUE(terrain->program.linked);
    TerrainCamera melted = kAlley;
    melted.choco = 1.5f;
    const TerrainPicture before = drawTerrainPicture(terrain, kAlley, kWidth, kHeight);
    const TerrainPicture after = drawTerrainPicture(terrain, melted, kWidth, kHeight);
    int changed = 0;
    for (size_t i = 0; i < after.depth.size(); ++i) {
        ASSERT_TRUE(std::isfinite(after.rgb[3 * i]));
        changed += std::fabs(after.depth[i] - before.depth[i]) > 1e-5f;
    }
    EXPECT_GT(changed, int(after.depth.size() / 10));
}

// A camera inside a structure: the fog march stops on its first step, having taken one
// sample, so the fog is that sample (0.2 * fbm3: the inside is in shadow), not 0 / 0.
TEST(TelephoneTerrain, AFogMarchThatStopsOnItsFirstStepAveragesItsOneSample) {
    Terrain* terrain = telephone();
    const char* probe =
        "#ifdef VERTEX\r\nTER_VERT\r\n#endif\r\n"
        "#ifdef FRAGMENT\r\n"
        "in vec2 UV; in vec3 rayOrigin; in vec3 rayDirection;\r\n"
        "layout(location = 0) out vec3 out_Albedo;\r\n"
        "float geometry(vec3 p) { return -1.0; }\r\n"
        "STRUCTURE_TERRAIN_STEPS\r\n"
        "void main() {\r\n"
        "    float fog;\r\n"
        "    StructureMarch march = StructureMarch(50000.0, 150, 10.0, 1.0, COMMON_SHADOW_SOFT, 1);\r\n"
        "    float t = common_structureMarch(rayOrigin, normalize(rayDirection), march, vec3(0, 1, 0), fog);\r\n"
        "    out_Albedo = vec3(fog, t, 0.2 * common_fbm3(0.1 * (rayOrigin + normalize(rayDirection)), u_ScreenSize.w));\r\n"
        "    gl_FragDepth = 0.5;\r\n"
        "}\r\n#endif\r\n";
    SourceList* list = newSourceList();
    int size = 0;
    for (const char* name : {"common_uniforms.glsl", "common_functions.glsl", "common_noise.glsl", "common_hg_sdf.glsl"})
        appendSource(list, copyEmbeddedText(name, &size));
    appendSource(list, probe);
    Terrain probeTerrain = *terrain;
    const std::string console = captureConsole([&] { buildProgram(&probeTerrain.program, list, kProgramVertexFragment); });
    ASSERT_TRUE(probeTerrain.program.linked) << console;
    const TerrainPicture picture = drawTerrainPicture(&probeTerrain, kAlley, 16, 9);
    for (size_t i = 0; i < picture.depth.size(); ++i) {
        const float fog = picture.rgb[3 * i], t = picture.rgb[3 * i + 1], sample = picture.rgb[3 * i + 2];
        ASSERT_TRUE(std::isfinite(fog)) << "pixel " << i;
        EXPECT_EQ(t, 1.0f);
        EXPECT_GT(sample, 0.0f);
        EXPECT_NEAR(fog, sample, 1e-3f * sample);
    }
}
