// The bomber and leviathan shape sources drawn as bounded SDF objects: the bomber's dark,
// pre-lit silhouette with its wings mirrored about the fuselage, and the leviathan's rings
// turning with real time alone.
#include "passes/sdf_object.h"
#include "terrain_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int kWidth = 96;
const int kHeight = 96;

struct ObjectPicture {
    std::vector<float> albedo;  // rgba per pixel, bottom row first
    std::vector<float> rme;
    std::vector<float> depth;
    bool covered(int x, int y) const { return depth[size_t(y) * kWidth + size_t(x)] < 1.0f; }
};

SdfObject makeObject(const char* shape, int32_t iterations, const SdfInstance& instance) {
    setUpTerrainFrame(kWidth, kHeight);
    SdfObject object = {};
    const std::string console = captureConsole(
        [&] { createSdfObject(&object, 1, shape, iterations, 1.0f, "bounded_sdf_render.glsl"); });
    EXPECT_EQ(console, "") << shape;
    addInstance(&object, instance);
    return object;
}

ObjectPicture drawObject(const SdfObject& object, const TerrainCamera& camera) {
    setUpTerrainFrame(kWidth, kHeight);
    uploadCommon(camera, kWidth, kHeight);
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSdfObject(&object, 0.0f);
    return ObjectPicture{resolveAttachment(kGBufferAlbedo, kWidth, kHeight, false),
                         resolveAttachment(kGBufferRME, kWidth, kHeight, false),
                         resolveAttachment(0, kWidth, kHeight, true)};
}

// Looking straight up at a bomber 3000 units overhead, its nose (-x... +x) along the
// picture's rows.
TerrainCamera belowBomber() {
    return TerrainCamera{Vec3(0, -3000, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), 60, 10, 100000, Vec3(0, 0, 0), 0, 0};
}

// Inside the rings, looking along their axis (+x).
TerrainCamera insideRings(float realTime, float showTime) {
    return TerrainCamera{Vec3(19.2f, -78.9f, 0.9f), Vec3(20.2f, -78.7f, 0.9f), Vec3(0, 1, 0), 60, 0.1f, 5000,
                         Vec3(0, 0, 0), showTime, realTime};
}

int differingPixels(const ObjectPicture& a, const ObjectPicture& b) {
    int n = 0;
    for (size_t i = 0; i < a.depth.size(); ++i) n += std::fabs(a.depth[i] - b.depth[i]) > 1e-4f;
    return n;
}

}  // namespace

TEST(BomberShape, ADarkPreLitSilhouetteWithMirroredWings) {
    const SdfObject bomber =
        makeObject("bomber_sdf.glsl", 128, makeSdfInstance(Vec3(4000.0f), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    ASSERT_TRUE(bomber.program && bomber.program->linked);
    const ObjectPicture picture = drawObject(bomber, belowBomber());
    int covered = 0, mirrored = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!picture.covered(x, y)) continue;
            ++covered;
            const size_t i = size_t(y) * kWidth + size_t(x);
            EXPECT_NEAR(picture.albedo[4 * i], 0.08f, 1e-3f);
            EXPECT_NEAR(picture.albedo[4 * i + 1], 0.064f, 1e-3f);
            EXPECT_NEAR(picture.rme[4 * i + 2], 1.0f, 1e-2f) << "pre-lit";
            mirrored += picture.covered(x, kHeight - 1 - y) || picture.covered(kWidth - 1 - x, y);
        }
    // Fuselage, wings and tail cover a good part of the view but not all of it.
    EXPECT_GT(covered, kWidth * kHeight / 20);
    EXPECT_LT(covered, kWidth * kHeight / 2);
    EXPECT_GT(mirrored, covered * 95 / 100) << "the wings mirror each other about the fuselage";
}

// The rings turn 0.12 radians a second of real time; the ring with its 30 studs and 4
// notches repeats every half turn, so after pi / 0.12 seconds the picture is the same.
TEST(LeviathanShape, RingsTurnWithRealTimeAloneAndRepeatEveryHalfTurn) {
    const SdfObject leviathan = makeObject(
        "leviathan_sdf.glsl", 150, makeSdfInstance(Vec3(2200, 1000, 1000), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    ASSERT_TRUE(leviathan.program && leviathan.program->linked);
    const ObjectPicture start = drawObject(leviathan, insideRings(0.0f, 0.0f));
    int covered = 0;
    for (size_t i = 0; i < start.depth.size(); ++i) {
        if (start.depth[i] == 1.0f) continue;
        ++covered;
        EXPECT_NEAR(start.albedo[4 * i], 1.0f, 1e-3f) << "white";
    }
    EXPECT_GT(covered, kWidth * kHeight / 5);
    EXPECT_LT(covered, kWidth * kHeight * 9 / 10);

    const float halfTurn = 3.14159265f / 0.12f;
    EXPECT_EQ(differingPixels(start, drawObject(leviathan, insideRings(0.0f, 100.0f))), 0) << "show time";
    EXPECT_GT(differingPixels(start, drawObject(leviathan, insideRings(1.0f, 0.0f))), kWidth * kHeight / 50)
        << "one second";
    EXPECT_LT(differingPixels(start, drawObject(leviathan, insideRings(halfTurn, 0.0f))), kWidth * kHeight / 100)
        << "half a turn";
}
