// The reminder: its terrain's pillar and ground against an analytic model of the scene
// (where each ray must hit: box, plane or nothing within the far limit; which points the
// lamp's shadow ray finds occluded; the lamp's GGX reflection scaled by the program's soft
// shadow), and its scene's own camera, which frames the pillar whatever cam_idx says.
#include "scenes/scene_registry.h"
#include "scenes/show.h"
#include "terrain_harness.h"
#include "view/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const int kWidth = 128;
const int kHeight = 72;
const int kLeft[2] = {-1, 0}, kRight[2] = {1, 0}, kDown[2] = {0, -1}, kUp[2] = {0, 1};

// The reminder's scene, as its program describes it.
const Vec3 kPillarHalf(120.0f, 500.0f, 120.0f);
const float kGroundY = -100.0f;
const Vec3 kLamp(0.0f, 1000.0f, 0.0f);
const float kFarLimit = 5000.0f;
const float kShadowCeiling = 800.0f;

float dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 unit(Vec3 v) {
    normalize(v);
    return v;
}

// Max-norm distance to the pillar (negative inside), as the program's field measures it.
float pillarDistance(const Vec3& p, const Vec3& half) {
    return std::max({std::fabs(p.x) - half.x, std::fabs(p.y) - half.y, std::fabs(p.z) - half.z});
}

struct Hit {
    float t = 1e30f;
    Vec3 normal{0.0f};
    bool pillar = false;
};

// The nearest of the pillar's faces and the ground along o + t d (t > 0).
Hit traceScene(const Vec3& o, const Vec3& d) {
    Hit hit;
    if (d.y < 0.0f) {
        hit.t = (kGroundY - o.y) / d.y;
        hit.normal = Vec3(0, 1, 0);
    }
    const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z}, half[3] = {kPillarHalf.x, kPillarHalf.y,
                                                                                 kPillarHalf.z};
    float enter = -1e30f, leave = 1e30f;
    int enterAxis = 0;
    for (int a = 0; a < 3; ++a) {
        const float t0 = (-half[a] - origin[a]) / dir[a], t1 = (half[a] - origin[a]) / dir[a];
        if (std::min(t0, t1) > enter) enter = std::min(t0, t1), enterAxis = a;
        leave = std::min(leave, std::max(t0, t1));
    }
    if (enter < leave && enter > 0.0f && enter < hit.t) {
        hit.t = enter;
        hit.pillar = true;
        float n[3] = {0, 0, 0};
        n[enterAxis] = dir[enterAxis] > 0.0f ? -1.0f : 1.0f;
        hit.normal = Vec3(n[0], n[1], n[2]);
    }
    return hit;
}

// Max-norm distance to the pillar and the ground, the program's scene field.
float sceneDistance(const Vec3& p) { return std::min(pillarDistance(p, kPillarHalf), p.y - kGroundY); }

// The program's soft shadow toward the lamp from p (lifted off the surface along n): 0
// when the ray meets the scene, else the narrowest cone 4 (d - 0.01) / t the scene leaves
// around it at the ray's steps, up to the shadow ceiling; clamped to 0..1 as the reminder
// uses it. Computed like the program does, in single precision.
float lampShadow(const Vec3& p, const Vec3& n) {
    const Vec3 L = unit(kLamp - p);
    const Vec3 ro = p + n * 0.1f + L * 0.1f;
    float t = 0.1f, penumbra = 1e9f;
    for (int i = 0; i < 40; ++i) {
        const Vec3 q = ro + L * t;
        const float d = sceneDistance(q);
        penumbra = std::min(penumbra, 4.0f * (d - 0.01f) / t);
        if (d < 0.0025f * t) return 0.0f;
        if (q.y > kShadowCeiling) break;
        t += d;
    }
    return std::clamp(penumbra, 0.0f, 1.0f);
}

// The lamp's reflection off the black, glossy surface (albedo 0, roughness 0.1, metallic 0,
// dot products clamped below at 0.21), unshadowed.
Vec3 lampReflection(const Vec3& p, const Vec3& n, const Vec3& rd) {
    const float floorDot = 0.21f, roughness = 0.1f;
    const Vec3 L = unit(kLamp - p), V = rd * -1.0f, H = unit(L + V);
    const float NdotL = std::max(floorDot, dot3(n, L)), NdotV = std::max(floorDot, dot3(n, V)),
                NdotH = std::max(floorDot, dot3(n, H)), VdotH = std::max(floorDot, dot3(V, H));
    const float F = 0.04f + 0.96f * std::exp2(VdotH * (-5.55473f * VdotH - 6.98316f));
    const float a = std::pow(roughness, 4.0f);
    const float dd = NdotH * NdotH * (a - 1.0f) + 1.0f;
    const float D = a / (3.14159f * dd * dd);
    const float k = (roughness + 1.0f) * (roughness + 1.0f) * 0.125f;
    const float G = NdotL / (NdotL * (1.0f - k) + k) * NdotV / (NdotV * (1.0f - k) + k);
    const float brdf = D * F * G / (4.0f * NdotL * NdotV);
    return Vec3(1.0f, 1.0f, 0.9f) * (100.0f * brdf * NdotL);
}

Terrain* reminderTerrain() {
    static Terrain* terrain = nullptr;
    if (!terrain) {
        const std::string console =
            captureConsole([] { terrain = createTerrain({.mainSource = "terrain_reminder.glsl"}); });
        EXPECT_EQ(console, "");
    }
    return terrain;
}

// What a view of the reminder must show: the least number of pixels of each kind.
struct ReminderView {
    const char* name;
    Vec3 eye, target;
    int pillar, ground, sky, shadowed, open, bright;
};

// From above, the pool of lamplight on the ground before the pillar and the pillar's lit
// top; from low down, the dark pillar against the sky beyond the far limit.
const ReminderView kReminderViews[] = {
    {"pool", {200, 1200, -1000}, {0, 0, 0}, 300, 6000, 0, 400, 80, 5},
    {"skyline", {700, 250, -1800}, {0, 100, 0}, 200, 3000, 3000, 200, 0, 0},
};

void PrintTo(const ReminderView& view, std::ostream* out) { *out << view.name; }

}  // namespace

class ReminderTerrain : public ::testing::TestWithParam<ReminderView> {};

TEST_P(ReminderTerrain, PillarAndGroundUnderTheLampMatchTheSceneModel) {
    const ReminderView& view = GetParam();
    setUpTerrainFrame(kWidth, kHeight);
    Terrain* terrain = reminderTerrain();
    ASSERT_TRUE(terrain->program.linked);
    const TerrainCamera camera{view.eye, view.target, Vec3(0, 1, 0), 45, 1, 100000, unit(Vec3(0.088f, 1.5f, 0.2f)),
                               40, 7};
    const TerrainPicture picture = drawTerrainPicture(terrain, camera, kWidth, kHeight);
    if (const char* dir = std::getenv("VESMARIKA_PICTURE_DIR"))
        writePng(std::string(dir) + "/reminder_" + view.name + ".png", pictureBytes(picture), kWidth, kHeight);

    int pillar = 0, ground = 0, sky = 0, shadowed = 0, open = 0, bright = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Vec3 rd = pixelRay(picture, x, y);
            const Vec3 colour = pixelColour(picture, x, y);
            const float depth = picture.depth[size_t(y) * kWidth + size_t(x)];
            ASSERT_TRUE(std::isfinite(colour.x) && std::isfinite(colour.y) && std::isfinite(colour.z));
            ASSERT_GE(std::min({colour.x, colour.y, colour.z}), 0.0f) << x << "," << y;
            const Hit hit = traceScene(camera.eye, rd);
            // Pixels on an edge of the pillar are left out: the march takes a ray that passes
            // within a quarter percent of its distance for a hit.
            bool edge = false;
            for (const int* step : {kLeft, kRight, kDown, kUp}) {
                const int nx = std::clamp(x + step[0], 0, kWidth - 1), ny = std::clamp(y + step[1], 0, kHeight - 1);
                const Hit next = traceScene(camera.eye, pixelRay(picture, nx, ny));
                edge |= next.pillar != hit.pillar || (hit.pillar && dot3(next.normal, hit.normal) < 0.99f);
            }
            if (edge) continue;
            if (hit.t > 2.0f * kFarLimit) {
                ++sky;
                EXPECT_EQ(depth, 1.0f) << x << "," << y;
                continue;
            }
            // Near the far limit a grazing ray may stop early or give up: left out.
            if (hit.t > 0.8f * kFarLimit) continue;
            hit.pillar ? ++pillar : ++ground;
            // The written depth is a point on the pixel's ray that the march and its
            // refinement settled within its tolerance (a quarter percent of the distance)
            // and a pixel's footprint in front of the surface.
            const Vec3 got = pixelSurfacePoint(picture, x, y);
            const float footprint = hit.t * 2.0f * std::sin(camera.fov * 0.00873f) / float(kWidth);
            EXPECT_NEAR(sceneDistance(got), 0.0f, 0.0025f * hit.t + 2.0f * footprint) << x << "," << y;
            const float toPillar = pillarDistance(got, kPillarHalf), toGround = got.y - kGroundY;
            if (std::fabs(toPillar - toGround) > footprint) {
                EXPECT_EQ(toPillar < toGround, hit.pillar) << x << "," << y;
            }
            // The shadow ray stops at the first step above its ceiling, so its penumbra can
            // jump between neighbouring points; where it does, the pixel is left out.
            const float lit = lampShadow(got, hit.normal);
            if (std::fabs(lampShadow(got + rd * 0.5f, hit.normal) - lit) > 0.01f ||
                std::fabs(lampShadow(got - rd * 0.5f, hit.normal) - lit) > 0.01f)
                continue;
            const Vec3 want = lampReflection(got, hit.normal, rd) * lit;
            EXPECT_NEAR(colour.x, want.x, 0.06f * want.x + 1e-4f) << x << "," << y;
            EXPECT_NEAR(colour.z, want.z, 0.06f * want.z + 1e-4f) << x << "," << y;
            if (lit == 0.0f) ++shadowed;
            if (lit == 1.0f) ++open;
            if (want.x > 1.0f) ++bright;
        }
    EXPECT_GE(pillar, view.pillar);
    EXPECT_GE(ground, view.ground);
    EXPECT_GE(sky, view.sky);
    EXPECT_GE(shadowed, view.shadowed);
    EXPECT_GE(open, view.open);
    EXPECT_GE(bright, view.bright);
}

INSTANTIATE_TEST_SUITE_P(Views, ReminderTerrain, ::testing::ValuesIn(kReminderViews),
                         [](const ::testing::TestParamInfo<ReminderView>& info) { return info.param.name; });

TEST(ReminderScene, ItsOwnCameraFramesThePillarInsideTheLetterboxBand) {
    setUpTerrainFrame(kWidth, kHeight);
    const SceneModule* module = findSceneModule(1);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(captureConsole([&] { module->startUp(); }), "");
    ASSERT_TRUE(module->scene->terrain->program.linked);

    const FrameState saved = frameState;
    frameState.aspect = 1280.0f / 720.0f;
    frameState.camera = keyCamera(15, Vec3(1200, 200, 0));  // the coast's key at 40 s, ten kilometres away
    while (glGetError() != GL_NO_ERROR) {
    }
    module->scene->prepareCallback();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const FrameCamera own = frameState.camera;
    ASSERT_NE(own.key, nullptr);
    EXPECT_NE(own.key, &cameraKeys[15]);
    EXPECT_EQ(own.offset.x, 0.0f);
    EXPECT_EQ(own.offset.y, 0.0f);
    Mat4 view, projection;
    ASSERT_TRUE(updateCamera(&view, &projection));
    EXPECT_EQ(frameState.eye.x, own.key->position.x);
    const Mat4 worldToClip = multiply(projection, view);
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p((corner & 1 ? 1 : -1) * kPillarHalf.x, (corner & 2 ? 1 : -1) * kPillarHalf.y,
                     (corner & 4 ? 1 : -1) * kPillarHalf.z);
        const float* m = worldToClip.m;
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        ASSERT_GT(w, 0.0f) << "corner " << corner << " is behind the camera";
        EXPECT_LT(std::fabs((m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w), 0.5f) << "corner " << corner;
        EXPECT_LT(std::fabs((m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w), kLetterbox) << "corner " << corner;
    }
    frameState = saved;
}
