// The shape sources that no scene uses, each built into a bounded SDF object with the
// standard render source and drawn once into the G-buffer: it must build without a
// compiler message, cover part of its box's picture (a shape, neither nothing nor the
// box), write unit normals and only its own materials' albedos, and keep its hits inside
// the box.
#include "passes/sdf_object.h"
#include "terrain_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const int kWidth = 96;
const int kHeight = 96;

struct ShapeCase {
    const char* source;
    Vec3 boxHalf;           // the box around the shape, centred on the origin
    Vec3 eye;               // looking at the origin
    std::vector<Vec3> albedos;  // every material's albedo
    float minCover, maxCover;   // share of the box's pixels the shape must cover
};

void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.source; }

const ShapeCase kShapes[] = {
    {"plane_sdf.glsl", {260, 100, 290}, {500, 350, 700}, {{0.45f, 0.47f, 0.5f}}, 0.15f, 0.7f},
    {"reminder_sdf.glsl", {270, 570, 270}, {1200, 400, -1600}, {{0.01f, 0.01f, 0.01f}, {0.12f, 0.11f, 0.1f}}, 0.3f,
     0.8f},
    {"telephone_tower_sdf.glsl", {100, 310, 20}, {250, 150, 900}, {{0.3f, 0.2f, 0.12f}}, 0.03f, 0.5f},
    {"towers_sdf.glsl",
     {800, 500, 800},
     {1500, 900, -2200},
     {{0.03f, 0.04f, 0.05f}, {0.6f, 0.15f, 0.1f}, {0.35f, 0.34f, 0.32f}},
     0.3f,
     0.9f},
};

bool insideBox(const Vec3& p, const Vec3& half, float slack) {
    return std::fabs(p.x) <= half.x + slack && std::fabs(p.y) <= half.y + slack && std::fabs(p.z) <= half.z + slack;
}

// Whether the ray from o along d meets the box at all.
bool rayMeetsBox(const Vec3& o, const Vec3& d, const Vec3& half) {
    const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z}, h[3] = {half.x, half.y, half.z};
    float enter = -1e30f, leave = 1e30f;
    for (int a = 0; a < 3; ++a) {
        const float t0 = (-h[a] - origin[a]) / dir[a], t1 = (h[a] - origin[a]) / dir[a];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    return enter < leave && leave > 0.0f;
}

}  // namespace

class ShapeSource : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeSource, DrawsAShapeInsideItsBoxWithItsMaterials) {
    const ShapeCase& shape = GetParam();
    setUpTerrainFrame(kWidth, kHeight);
    SdfObject object{};
    const std::string console =
        captureConsole([&] { createSdfObject(&object, 1, shape.source, 150, 1.0f, "bounded_sdf_render.glsl"); });
    EXPECT_EQ(console, "");
    ASSERT_TRUE(object.program && object.program->linked);
    addInstance(&object, makeSdfInstance(shape.boxHalf, Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));

    Vec3 sun(0.3f, 0.8f, -0.5f);
    normalize(sun);
    const TerrainCamera camera{shape.eye, Vec3(0.0f), Vec3(0, 1, 0), 50, 10, 20000, sun, 3, 3};
    TerrainPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.clipToWorld = uploadCommon(camera, kWidth, kHeight);
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSdfObject(&object, 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<float> albedo = resolveAttachment(kGBufferAlbedo, kWidth, kHeight, false);
    const std::vector<float> normals = resolveAttachment(kGBufferNormal, kWidth, kHeight, false);
    picture.depth = resolveAttachment(0, kWidth, kHeight, true);

    int boxPixels = 0, hits = 0;
    picture.rgb.assign(size_t(kWidth) * kHeight * 3, 0.0f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            const bool meets = rayMeetsBox(camera.eye, pixelRay(picture, x, y), shape.boxHalf);
            boxPixels += meets;
            if (picture.depth[i] == 1.0f) continue;
            ++hits;
            // Pixels at the silhouette mix samples of the shape and the cleared background.
            bool inner = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
                    inner &= picture.depth[size_t(ny) * kWidth + size_t(nx)] < 1.0f;
                }
            EXPECT_TRUE(meets) << x << "," << y;
            EXPECT_TRUE(insideBox(pixelSurfacePoint(picture, x, y), shape.boxHalf, 1.0f)) << x << "," << y;
            const Vec3 n(2.0f * normals[4 * i] - 1.0f, 2.0f * normals[4 * i + 1] - 1.0f, 2.0f * normals[4 * i + 2] - 1.0f);
            const Vec3 a(albedo[4 * i], albedo[4 * i + 1], albedo[4 * i + 2]);
            if (inner) {
                EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 0.05f) << x << "," << y;
                const bool known = std::any_of(shape.albedos.begin(), shape.albedos.end(), [&](const Vec3& m) {
                    return std::fabs(a.x - m.x) < 2e-3f && std::fabs(a.y - m.y) < 2e-3f && std::fabs(a.z - m.z) < 2e-3f;
                });
                EXPECT_TRUE(known) << x << "," << y << ": " << a.x << " " << a.y << " " << a.z;
            }
            // A picture to look at: the albedo lit by the sun, a little ambient.
            const float light = 0.3f + 0.7f * std::max(0.0f, n.x * sun.x + n.y * sun.y + n.z * sun.z);
            const float shown[3] = {a.x, a.y, a.z};
            for (int c = 0; c < 3; ++c) picture.rgb[3 * i + size_t(c)] = std::max(shown[c], 0.05f) * light * 2.0f;
        }
    ASSERT_GT(boxPixels, 0);
    const float cover = float(hits) / float(boxPixels);
    EXPECT_GE(cover, shape.minCover);
    EXPECT_LE(cover, shape.maxCover);
    if (const char* dir = std::getenv("VESMARIKA_PICTURE_DIR"))
        writePng(std::string(dir) + "/" + shape.source + ".png", pictureBytes(picture), kWidth, kHeight);
}

INSTANTIATE_TEST_SUITE_P(Unused, ShapeSource, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             const std::string name = info.param.source;
                             return name.substr(0, name.find("_sdf"));
                         });
