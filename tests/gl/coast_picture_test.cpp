// The coast scene's terrain at three fixed views, compared with reference thumbnails.
//
// Each view renders the coast scene's own terrain (its start-up and prepare callback) from
// one of the show's camera keys with a fixed sun and clock, and checks what the picture
// must show (sky at depth 1, water, land, no NaN) before comparing it with the reference
// thumbnail in tests/fixtures with a small tolerance. After a deliberate change of the
// coast's look, run with VESMARIKA_UPDATE_FIXTURES=1 to rewrite the references, and look
// at them.
#include "scenes/scene_registry.h"
#include "terrain_harness.h"
#include "view/camera.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct CoastView {
    const char* name;
    int key;
    float sunX;  // the coast_sun_x value: the sun is normalize(sunX, 1.5, 0.7)
    float realTime;
    float minSky, minWater, minLand;  // least share of the frame each must cover
};

// The bay with foam breaking along its shore, the open sea with islands under a low sun,
// and land cut by inlets under a high sun.
const CoastView kViews[] = {
    {"coast_bay", 15, 30.0f, 13.2f, 0.05f, 0.25f, 0.25f},
    {"coast_sea", 7, 45.0f, 3.0f, 0.30f, 0.25f, 0.02f},
    {"coast_inlets", 22, 2.0f, 8.0f, 0.01f, 0.02f, 0.60f},
};

void PrintTo(const CoastView& view, std::ostream* out) { *out << view.name; }

constexpr int kCoastSceneIndex = 6;
const int kWidth = 160;
const int kHeight = 90;

TerrainPicture renderView(const CoastView& view) {
    setUpTerrainFrame(kWidth, kHeight);
    const SceneModule& coast = *findSceneModule(kCoastSceneIndex);
    static bool built = false;
    if (!built) {
        captureConsole([&] {
            buildCameraKeys();
            coast.startUp();
        });
        built = true;
    }
    coast.scene->prepareCallback();
    // The prepare callback read the sync variables; set what the tracks would give.
    const float resolution[4] = {float(kWidth), float(kHeight), 0.0f, 0.0f};
    glUniform4fv(9, 1, resolution);
    glUniform1f(10, 0.9f);   // bump_sz
    glUniform1f(11, 0.02f);  // bump_h
    Vec3 sun(view.sunX, 1.5f, 0.7f);
    normalize(sun);
    const CameraKey& key = cameraKeys[view.key];
    const TerrainCamera camera{key.position, key.target, key.up, 45.0f, 40.0f, 1000000.0f, sun, 0.0f, view.realTime};
    return drawTerrainPicture(coast.scene->terrain, camera, kWidth, kHeight);
}

}  // namespace

class CoastPicture : public ::testing::TestWithParam<CoastView> {};

TEST_P(CoastPicture, ShowsSkyWaterAndLandAndMatchesItsReference) {
    const CoastView& view = GetParam();
    const TerrainPicture picture = renderView(view);

    // Sky: depth 1. Water: the flat normal (0, 1, 0) the coast writes for it, below depth 1.
    const std::vector<float> normals = resolveAttachment(kGBufferNormal, kWidth, kHeight, false);
    int sky = 0, water = 0, land = 0;
    for (size_t i = 0; i < picture.depth.size(); ++i) {
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(picture.rgb[3 * i + size_t(c)])) << "pixel " << i;
        const bool flat = normals[4 * i] == 0.5f && normals[4 * i + 1] == 1.0f && normals[4 * i + 2] == 0.5f;
        if (picture.depth[i] == 1.0f) ++sky;
        else if (flat) ++water;
        else ++land;
    }
    const float pixels = float(picture.depth.size());
    EXPECT_GE(sky / pixels, view.minSky);
    EXPECT_GE(water / pixels, view.minWater);
    EXPECT_GE(land / pixels, view.minLand);

    expectLikeReference(pictureBytes(picture), kWidth, kHeight,
                        std::string(FIXTURES_DIR) + "/" + view.name + "_160x90.png");
}

INSTANTIATE_TEST_SUITE_P(Views, CoastPicture, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<CoastView>& info) {
                             return std::string(info.param.name).substr(6);
                         });
