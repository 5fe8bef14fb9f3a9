// Bounded SDF objects drawn into a small single-sample G-buffer and read back: depth and
// normal where the sphere is, untouched pixels where the march misses, the camera outside
// the box, inside the box and inside the shape, depth-only drawing and a failed program.
#include "gl_test_context.h"
#include "gpu/program.h"
#include "gpu/render_target.h"
#include "passes/sdf_object.h"
#include "runtime/runtime.h"
#include "scenes/ship_uniforms.h"
#include "sdf_test_shape.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kSize = 64;
// A pixel that still holds this value in a colour attachment was not written by the draw.
constexpr float kSentinel = 0.125f;  // clear value of every colour attachment
// Half-size of the instance's box, which SetUp places at the origin without rotation; expectedHit
// relies on this box around the origin.
constexpr float kBoxHalf = 60.0f;

// Float readbacks of one draw: RGB albedo and normal and a single depth per pixel, bottom row
// first, as glReadPixels gives them.
struct Readback {
    std::vector<float> albedo, normal, depth;
};

// target is static and is created once, on the first SetUp, then shared by every test; sphere is
// rebuilt from scratch for each test.
class SdfObjectDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        if (!frameState.commonBuffer) createCommonBuffer();
        if (!target.framebuffer) captureConsole([&] { createGBuffer(&target, kSize, kSize, kGBufferOneSample); });
        // The object is made with room for 2 instances, then buildSdfProgramFromText gives it the
        // test sphere's program.
        captureConsole([&] { createSdfObject(&sphere, 2, "empty_sdf.glsl", 150, 1.0f, "bounded_sdf_render.glsl"); });
        buildSdfProgramFromText(&sphere, testSphereShape());
        ASSERT_TRUE(sphere.program && sphere.program->linked);
        // One instance with id 7, a box of half-size kBoxHalf centred on the origin, no rotation.
        addInstance(&sphere, makeSdfInstance(Vec3(kBoxHalf), Vec3(0.0f), Vec3(0.0f), 7, Vec3(0.0f)));
    }

    // A camera at `eye` looking at `target`.
    static void placeCamera(const Vec3& eye, const Vec3& target) {
        // aspect 1 matches the square kSize x kSize target.
        useFreeCamera(FreeCamera{.eye = eye, .target = target, .up = Vec3(0, 1, 0),
                                 .fov = 60, .aspect = 1, .nearPlane = 0.1f, .farPlane = 5000});
        // updateCommon writes the camera matrices and eye into frameState, where matrixAt and
        // expectedHit read them.
        updateCommon();
    }

    // The colour attachments are cleared to kSentinel, and the clear colour is set back to 0 so
    // that later clears elsewhere are not changed.
    Readback draw(float lod) {
        bindRenderTarget(&target, GL_FRAMEBUFFER);
        setViewport(&target);
        glClearColor(kSentinel, kSentinel, kSentinel, kSentinel);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glEnable(GL_DEPTH_TEST);
        // Pending GL errors are drained first, so the check after the draw sees only errors raised
        // by drawSdfObject.
        while (glGetError() != GL_NO_ERROR) {
        }
        drawSdfObject(&sphere, lod);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        Readback r{std::vector<float>(kSize * kSize * 3), std::vector<float>(kSize * kSize * 3),
                   std::vector<float>(kSize * kSize)};
        // Attachment 0 is read as albedo and attachment 2 as normal; the depth read does not
        // depend on the read buffer.
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_FLOAT, r.albedo.data());
        glReadBuffer(GL_COLOR_ATTACHMENT2);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_FLOAT, r.normal.data());
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, r.depth.data());
        unbindRenderTarget();
        return r;
    }

    // Copies one matrix out of the float array in frameState.common, starting at the given offset.
    static Mat4 matrixAt(size_t offset) {
        Mat4 m;
        memCopy(m.m, frameState.common + offset, sizeof m.m);
        return m;
    }

    // Where the march through pixel (x, y) must find the sphere, or false when the ray
    // passes the surface by more than `margin` (hits closer to the silhouette than that
    // are not checked). The fragment that marches lies on the box's far face along the
    // pixel's line of sight, which runs through the projection centre, one unit behind
    // the eye (the projection keeps element 15 at 1); the march itself starts at the eye.
    enum class Ray { kHit, kMiss, kGrazing };
    // Worked case: eye (0,0,150), centre pixel, so d is about (0,0,-1), b = -150, c = 22500,
    // closest = 0, and t = 150 - R gives the hit (0,0,R) for radius R. With the eye inside the
    // sphere, -b - root is negative, so the far root is taken, which is the far wall that the
    // march finds.
    static Ray expectedHit(int x, int y, Vec3* hit, Vec3* direction = nullptr) {
        const Mat4 clipToWorld = matrixAt(kCommonClipToWorld);
        // Pixel centres in NDC: x = 0 gives -1 + 1/64, x = 63 gives 1 - 1/64.
        const float cx = (float(x) + 0.5f) / kSize * 2 - 1, cy = (float(y) + 0.5f) / kSize * 2 - 1;
        float w[4];
        // Column-major product of clipToWorld with (cx, cy, 0.5, 1), then divided by w to give a
        // world point on the pixel's line of sight.
        for (int i = 0; i < 4; ++i)
            w[i] = clipToWorld[i] * cx + clipToWorld[4 + i] * cy + clipToWorld[8 + i] * 0.5f + clipToWorld[12 + i];
        const Vec3 onLine(w[0] / w[3], w[1] / w[3], w[2] / w[3]);
        const Vec3 centre = transformPoint(matrixAt(kCommonCameraToWorld), Vec3(0, 0, 1));
        const Vec3 along = onLine - centre;
        float exit = 1e30f;
        const float toCentre[3] = {centre.x, centre.y, centre.z}, step[3] = {along.x, along.y, along.z};
        // For each axis, the larger of the two plane crossings is where the line leaves that slab,
        // and the smallest of these over the three axes is where it leaves the box. An axis the
        // line does not move along gives plus or minus infinity while the centre lies between the
        // planes, so it never sets the exit.
        for (int a = 0; a < 3; ++a)
            exit = std::fmin(exit, std::fmax((-kBoxHalf - toCentre[a]) / step[a], (kBoxHalf - toCentre[a]) / step[a]));
        const Vec3 fragment = centre + along * exit;

        const Vec3 o = frameState.eye;
        Vec3 d = fragment - o;
        normalize(d);
        const float b = o.x * d.x + o.y * d.y + o.z * d.z;
        const float c = o.x * o.x + o.y * o.y + o.z * o.z;
        // closest is the distance from the origin to the ray's line; rays within 1.5 of the
        // silhouette count as grazing and are not checked.
        const float closest = std::sqrt(std::fmax(c - b * b, 0.0f));
        if (std::fabs(closest - kTestSphereRadius) < 1.5f) return Ray::kGrazing;
        if (closest > kTestSphereRadius) return Ray::kMiss;
        const float root = std::sqrt(kTestSphereRadius * kTestSphereRadius - closest * closest);
        const float t = -b - root > 0 ? -b - root : -b + root;
        *hit = o + d * t;
        if (direction) *direction = d;
        return Ray::kHit;
    }

    // World point to window depth: clip z over w, mapped from [-1, 1] to [0, 1].
    static float depthOf(const Vec3& p) {
        const Mat4 m = matrixAt(kCommonWorldToClip);
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return 0.5f * z / w + 0.5f;
    }

    static RenderTarget target;
    SdfObject sphere = {};
};

RenderTarget SdfObjectDrawing::target = {};

}  // namespace

TEST_F(SdfObjectDrawing, WritesTheSurfaceWhereTheRayHitsAndNothingWhereItMisses) {
    const struct {
        const char* what;
        Vec3 eye;
    } cases[] = {
        // Inside the shape the march follows the negated field to the far wall, whose
        // normal still points out of the sphere.
        {"camera outside the box", {0, 30, 150}},
        {"camera inside the box", {0, 10, 50}},
        {"camera inside the shape", {0, 0, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        placeCamera(c.eye, Vec3(0.0f));
        const Readback r = draw(0);
        int hits = 0, misses = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int i = y * kSize + x;
                Vec3 p, d;
                const Ray ray = expectedHit(x, y, &p, &d);
                // Grazing pixels are skipped entirely, neither counted nor checked.
                if (ray == Ray::kGrazing) continue;
                if (ray == Ray::kMiss) {
                    ++misses;
                    // A miss must leave depth at its cleared 1 and albedo at the sentinel.
                    EXPECT_EQ(r.depth[i], 1.0f) << x << "," << y;
                    EXPECT_EQ(r.albedo[3 * i], kSentinel) << x << "," << y;
                    continue;
                }
                const Vec3 n = p * (1.0f / kTestSphereRadius);
                ++hits;
                // The march stops up to 0.1 short of the surface, measured along its normal.
                const float facing = std::fabs(n.x * d.x + n.y * d.y + n.z * d.z);
                const float slack = 0.1f / std::fmax(facing, 0.2f);
                // Depth may lie no deeper than the true hit, and no nearer than the slack in front
                // of it.
                EXPECT_LE(r.depth[i], depthOf(p) + 1e-6f) << x << "," << y;
                EXPECT_GE(r.depth[i], depthOf(p - d * slack) - 1e-6f) << x << "," << y;
                EXPECT_NEAR(r.albedo[3 * i + 0], 0.25f, 1e-3f);
                EXPECT_NEAR(r.albedo[3 * i + 2], 0.75f, 1e-3f);
                // Normals are stored as 0.5 n + 0.5, so each component lies in [0, 1].
                EXPECT_NEAR(r.normal[3 * i + 0], 0.5f * n.x + 0.5f, 0.02f) << x << "," << y;
                EXPECT_NEAR(r.normal[3 * i + 1], 0.5f * n.y + 0.5f, 0.02f) << x << "," << y;
                EXPECT_NEAR(r.normal[3 * i + 2], 0.5f * n.z + 0.5f, 0.02f) << x << "," << y;
            }
        EXPECT_GT(hits, 100);
        // Only the eye at z 150, outside the box, is required to see misses; the other cases check
        // only hits.
        if (c.eye.z > 50) {
            EXPECT_GT(misses, 100);
        }
    }
}

TEST_F(SdfObjectDrawing, LodAboveOneWritesDepthOnly) {
    placeCamera(Vec3(0, 0, 150), Vec3(0.0f));
    // A lod of 2 still writes the true depth, but neither colour attachment is touched.
    const Readback r = draw(2);
    const int centre = (kSize / 2) * kSize + kSize / 2;
    Vec3 p;
    ASSERT_EQ(expectedHit(kSize / 2, kSize / 2, &p), Ray::kHit);
    EXPECT_NEAR(r.depth[centre], depthOf(p), 1e-5f);
    for (float v : r.albedo) ASSERT_EQ(v, kSentinel);
    for (float v : r.normal) ASSERT_EQ(v, kSentinel);
}

TEST_F(SdfObjectDrawing, AnObjectWhoseProgramFailedDrawsNothing) {
    SdfObject broken = {};
    const std::string log =
        captureConsole([&] { createSdfObject(&broken, 1, "empty_sdf.glsl", 150, 1.0f, "bounded_sdf_render.glsl"); });
    EXPECT_NE(log.find("GLSL: "), std::string::npos);
    ASSERT_FALSE(broken.program->linked);
    addInstance(&broken, makeSdfInstance(Vec3(45.0f), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    // The broken object is copied into the fixture's sphere so that draw() uses it; its unlinked
    // program must leave colour and depth as they were cleared.
    sphere = broken;
    placeCamera(Vec3(0, 0, 150), Vec3(0.0f));
    const Readback r = draw(0);
    for (float v : r.albedo) ASSERT_EQ(v, kSentinel);
    for (float v : r.depth) ASSERT_EQ(v, 1.0f);
}

TEST_F(SdfObjectDrawing, InstancesBeyondCapacityAreRefused) {
    // SetUp's instance and this one fill the capacity of 2 that SetUp chose.
    addInstance(&sphere, makeSdfInstance(Vec3(1.0f), Vec3(100.0f), Vec3(0.0f), 8, Vec3(0.0f)));
    EXPECT_EQ(sphere.count, 2u);
    const std::string log =
        captureConsole([&] { addInstance(&sphere, makeSdfInstance(Vec3(1.0f), Vec3(0.0f), Vec3(0.0f), 9, Vec3(0.0f))); });
    // The refused instance changes neither the count nor the stored instances and only prints a
    // message.
    EXPECT_EQ(sphere.count, 2u);
    EXPECT_NE(log.find("addInstance: no room for another instance"), std::string::npos);
    EXPECT_EQ(sphere.instances[1].id, 8);
}

TEST_F(SdfObjectDrawing, ShipRenderSourceDrawsTheSurfaceLitAndFogged) {
    SdfObject ship = {};
    captureConsole([&] { createSdfObject(&ship, 1, "empty_sdf.glsl", 150, 0.9f, "bounded_sdf_render_ship.glsl"); });
    const std::string log = captureConsole([&] { buildSdfProgramFromText(&ship, testShipSphereShape()); });
    ASSERT_TRUE(ship.program->linked) << log;
    EXPECT_EQ(log, "");
    addInstance(&ship, makeSdfInstance(Vec3(kBoxHalf), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    glUseProgram(ship.program->program);
    // The uniforms are set on the ship's own program, and glUseProgram(0) then leaves no program
    // current before the draw.
    glUniform1f(kShipScale, 1.0f);
    glUniform1f(kShipOptimize, 0.0f);  // lit and fogged here
    glUseProgram(0);
    sphere = ship;
    placeCamera(Vec3(0, 0, 150), Vec3(0.0f));
    const Readback r = draw(0);
    int hits = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int i = y * kSize + x;
            Vec3 p, d;
            const Ray ray = expectedHit(x, y, &p, &d);
            // Misses are checked as in the plain sphere test; grazing pixels are skipped.
            if (ray == Ray::kMiss) {
                EXPECT_EQ(r.depth[i], 1.0f) << x << "," << y;
                EXPECT_EQ(r.albedo[3 * i], kSentinel) << x << "," << y;
            }
            if (ray != Ray::kHit) continue;
            ++hits;
            // The refinement step settles one pixel footprint (of the window width) short of
            // the surface.
            const Vec3 toHit = p - frameState.eye;
            const float t = std::sqrt(toHit.x * toHit.x + toHit.y * toHit.y + toHit.z * toHit.z);
            // 60 * 0.00873 is about 0.524 rad, half the 60 degree fov, so the footprint is t * 2 *
            // sin(fov/2) / windowWidth. For example, t = 100 with windowWidth 1280 gives about
            // 0.078. It uses windowWidth, not kSize.
            const float footprint = t * 2 * std::sin(60 * 0.00873f) / float(windowWidth);
            EXPECT_NEAR(r.depth[i], depthOf(p - d * footprint), 3e-6f) << x << "," << y;
            // albedo 0.5 lit by max(0.01, 0.6 + dot(sun, n)); the fog is nil this close.
            Vec3 sun(11.0f, 1.5f, 0.7f);
            normalize(sun);
            const Vec3 n = p * (1.0f / kTestSphereRadius);
            const float light = std::fmax(0.01f, 0.6f + sun.x * n.x + sun.y * n.y + sun.z * n.z);
            // Only the green channel is checked against the lit albedo.
            EXPECT_NEAR(r.albedo[3 * i + 1], 0.5f * light, 0.03f) << x << "," << y;
        }
    EXPECT_GT(hits, 100);
}

TEST_F(SdfObjectDrawing, TheFractalShipTurnsWithItsBox) {
    // The ship undoes its instance rotation itself: a turned ship seen from a camera is the
    // unturned ship seen from the camera turned back. Both views must give the same depth.
    SdfObject ship = {};
    captureConsole([&] { createSdfObject(&ship, 1, "mothership_sdf.glsl", 150, 0.9f, "bounded_sdf_render_ship.glsl"); });
    ASSERT_TRUE(ship.program->linked);
    // A box of half-size 320 x 120 x 160, much larger than the sphere's, at the origin.
    addInstance(&ship, makeSdfInstance(Vec3(320, 120, 160), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    glUseProgram(ship.program->program);
    glUniform1f(kShipScale, 18.0f);
    glUniform1f(kShipOptimize, 0.0f);
    glUseProgram(0);
    sphere = ship;
    // showTime is pinned to 0 so both views draw the same moment.
    frameState.showTime = 0;

    const Vec3 rotations[] = {{25, 0, 0}, {0, 40, 0}, {0, 0, 30}, {10, -20, 15}};
    for (const Vec3& degrees : rotations) {
        SCOPED_TRACE(testing::Message() << degrees.x << ", " << degrees.y << ", " << degrees.z);
        // turn applies X, then Y, then Z rotations; back undoes all of them at once.
        Mat4 turn = kIdentity;
        rotateX(turn, float(degToRad(degrees.x)));
        rotateY(turn, float(degToRad(degrees.y)));
        rotateZ(turn, float(degToRad(degrees.z)));
        const Mat4 back = inverse(turn);
        // The same camera, either as it is (identity) or with its eye, target and up moved by a
        // matrix; the instance's rotation is set before each draw.
        auto view = [&](const Vec3& rotation, const Mat4& camera) {
            sphere.instances[0].rotationDegrees = rotation;
            useFreeCamera(FreeCamera{.eye = transformPoint(camera, Vec3(0, 60, 330)),
                                     .target = transformPoint(camera, Vec3(0, 0, 0)),
                                     .up = transformPoint(camera, Vec3(0, 1, 0)),
                                     .fov = 50, .aspect = 1, .nearPlane = 100, .farPlane = 1000});
            updateCommon();
            return draw(0).depth;
        };
        const std::vector<float> turned = view(degrees, kIdentity);
        const std::vector<float> turnedBack = view(Vec3(0.0f), back);
        int hits = 0, mismatches = 0;
        for (size_t i = 0; i < turned.size(); ++i) {
            hits += turned[i] < 1.0f ? 1 : 0;
            // A pixel mismatches when the two depths differ by more than 0.002; fewer than 2 % of
            // the hit pixels may differ.
            mismatches += std::fabs(turned[i] - turnedBack[i]) > 0.002f ? 1 : 0;
        }
        // More than a tenth of the pixels must hit the ship, so that an empty view cannot pass.
        EXPECT_GT(hits, kSize * kSize / 10);
        EXPECT_LT(mismatches, hits / 50);
    }
}
