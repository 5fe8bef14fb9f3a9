// The flock on the GPU: the initial cloud as the ball distribution lays it out, steps that
// stay finite and bounded, a lone particle's heading, a still flock at dt 0, and the points
// it draws into a G-buffer. Positions are read back here only; the show never does.
#include "passes/flock.h"
#include "passes/wires.h"
#include "platform/gl.h"
#include "terrain_harness.h"
#include "view/frame_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// createFlock lays the cloud out around this point, and the draw test aims its camera relative to
// it.
const Vec3 kShowCentre(14691.9365f, 8000.0f, 3687.2f);

struct Steering {
    float radius, alignment, cohesion, separation;
};
// Every simulateFlock call uses these values, and both the speed bound and the lone particle's
// expected step are derived from them.
constexpr Steering kShowSteering = {500.0f, 0.3f, 0.41f, 0.39f};

// The buffer holds four floats per particle and only xyz are kept; the read is synchronous, and
// the array-buffer binding is reset to 0 afterwards.
std::vector<Vec3> readPositions(const Flock* flock) {
    std::vector<float> raw(size_t(flock->count) * 4);
    glBindBuffer(GL_ARRAY_BUFFER, flock->positions);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(raw.size() * sizeof(float)), raw.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::vector<Vec3> points(flock->count);
    for (size_t i = 0; i < points.size(); ++i) points[i] = Vec3(raw[4 * i], raw[4 * i + 1], raw[4 * i + 2]);
    return points;
}

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Runs `steps` steps of length dt with the show's steering; the stillness test passes dt 0.
void step(Flock* flock, float dt, int steps) {
    for (int i = 0; i < steps; ++i)
        simulateFlock(flock, dt, kShowSteering.radius, kShowSteering.alignment, kShowSteering.cohesion,
                      kShowSteering.separation);
}

class FlockTest : public ::testing::Test {
protected:
    // ensureGlContext returns early once a window is open, so every test shares one context.
    void SetUp() override { ensureGlContext(); }
};

}  // namespace

TEST_F(FlockTest, StartsAsAStringOfShrinkingBallsAlongZ) {
    Flock* flock = nullptr;
    // Creation output is captured so it can be searched for shader compiler messages.
    const std::string console = captureConsole([&] { flock = createFlock(512, kShowCentre); });
    EXPECT_EQ(countOf(console, "GLSL"), 0) << console;
    ASSERT_TRUE(flock->simulateProgram.linked && flock->renderProgram.linked);
    ASSERT_EQ(flock->count, 512u);
    const std::vector<Vec3> points = readPositions(flock);

    // The 512 particles are 16 chunks of 32, and chunk k is a placeWireEnds ball; for k = 10 the
    // centre lies 3200 further along z, the radius is 200 / 2 = 100 and the seed is 10218.
    for (uint32_t k = 0; k < 16; ++k) {
        WireEndpoints ball{};
        ball.kind = kWireBall;
        ball.centre = kShowCentre + Vec3(0.0f, 0.0f, 320.0f * float(k));
        ball.radius = 200.0f / (1.0f + 0.01f * float(k * k));
        ball.seed = int32_t(9898 + 32 * k);
        Vec3 expected[32];
        placeWireEnds(&ball, expected, 32);
        for (uint32_t i = 0; i < 32; ++i) {
            const Vec3& got = points[32 * k + i];
            // Exact equality: the GPU layout must reproduce the host placement bit for bit.
            ASSERT_EQ(got.x, expected[i].x) << "chunk " << k << " particle " << i;
            ASSERT_EQ(got.y, expected[i].y);
            ASSERT_EQ(got.z, expected[i].z);
        }
    }
}

TEST_F(FlockTest, StepsStayFiniteAndWithinTheirSpeed) {
    Flock* flock = nullptr;
    captureConsole([&] { flock = createFlock(512, kShowCentre); });
    constexpr float kDt = 0.1f;  // the largest step the show clock hands out
    // Each term is a unit direction (the lone heading is a little longer).
    const float maxMove = 60.0f * kDt * (kShowSteering.alignment * 1.01f + kShowSteering.cohesion +
                                         kShowSteering.separation);
    std::vector<Vec3> before = readPositions(flock);
    float furthest = 0.0f;
    for (int frame = 0; frame < 5; ++frame) {
        step(flock, kDt, 10);
        const std::vector<Vec3> after = readPositions(flock);
        int moved = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_TRUE(std::isfinite(after[i].x) && std::isfinite(after[i].y) && std::isfinite(after[i].z))
                << "particle " << i << " after frame " << frame;
            const float d = distance(after[i], before[i]);
            // Each frame runs ten steps, so no particle may move more than 66.18 units, plus 0.01
            // of slack.
            EXPECT_LE(d, 10.0f * maxMove + 1e-2f) << "particle " << i;
            moved += d > 0.0f;
            furthest = std::max(furthest, distance(after[i], kShowCentre));
        }
        // More than 500 of the 512 particles must move in every frame.
        EXPECT_GT(moved, 500) << "frame " << frame;
        before = after;
    }
    // The cloud starts within about 6000 of the centre along z and can travel no further
    // than 50 steps at full speed.
    EXPECT_LT(furthest, 6000.0f + 50.0f * maxMove);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FlockTest, ALoneParticleHeadsWestAndSlightlyUp) {
    Flock* flock = nullptr;
    captureConsole([&] { flock = createFlock(1, Vec3(100.0f, 200.0f, 300.0f)); });
    const Vec3 start = readPositions(flock)[0];
    constexpr float kDt = 0.05f;
    step(flock, kDt, 1);
    const Vec3 moved = readPositions(flock)[0] - start;
    // Only the alignment term moves a lone particle: at dt 0.05 the speed is 60 * 0.05 * 0.3 =
    // 0.9, so the expected move is (-0.9, 0.108, 0).
    const float speed = 60.0f * kDt * kShowSteering.alignment;
    EXPECT_NEAR(moved.x, -speed, 1e-3f);
    EXPECT_NEAR(moved.y, 0.12f * speed, 1e-3f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
}

TEST_F(FlockTest, AZeroStepLeavesEveryParticleInPlace) {
    Flock* flock = nullptr;
    captureConsole([&] { flock = createFlock(512, kShowCentre); });
    const std::vector<Vec3> before = readPositions(flock);
    // Ten steps at dt 0 must leave every position bit-identical.
    step(flock, 0.0f, 10);
    const std::vector<Vec3> after = readPositions(flock);
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].x, before[i].x) << i;
        ASSERT_EQ(after[i].y, before[i].y) << i;
        ASSERT_EQ(after[i].z, before[i].z) << i;
    }
}

TEST_F(FlockTest, ResetPutsTheCloudBack) {
    Flock* flock = nullptr;
    captureConsole([&] { flock = createFlock(512, kShowCentre); });
    const std::vector<Vec3> start = readPositions(flock);
    step(flock, 0.1f, 10);
    resetFlockPositions(flock);
    const std::vector<Vec3> again = readPositions(flock);
    // Only x is compared after the reset.
    for (size_t i = 0; i < start.size(); ++i) ASSERT_EQ(again[i].x, start[i].x) << i;
}

TEST_F(FlockTest, CountIsCappedAtOneWorkGroup) {
    Flock* flock = nullptr;
    captureConsole([&] { flock = createFlock(2000, kShowCentre); });
    // A request for 2000 particles yields kMaxFlockCount.
    EXPECT_EQ(flock->count, kMaxFlockCount);
}

TEST_F(FlockTest, DrawsItsPointsIntoTheGBuffer) {
    constexpr int kWidth = 160, kHeight = 90;
    setUpTerrainFrame(kWidth, kHeight);
    Flock* flock = nullptr;
    captureConsole([&] { flock = createFlock(512, kShowCentre); });
    // From 3000 units to the side, looking at the middle of the string of balls.
    const Vec3 middle = kShowCentre + Vec3(0.0f, 0.0f, 2400.0f);
    // The eye sits 6000 along +x and 500 above the middle of the string, looking at the middle
    // with y up.
    const TerrainCamera camera{middle + Vec3(6000.0f, 500.0f, 0.0f), middle, Vec3(0, 1, 0), 60.0f, 10.0f,
                               100000.0f, Vec3(0.0f, 0.906f, 0.423f), 0.0f, 1.0f};
    uploadCommon(camera, kWidth, kHeight);
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFlock(flock);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Attachment 0 is read as depth, and albedo comes back as four floats per pixel, hence the 4 *
    // i indexing below.
    const std::vector<float> depth = resolveAttachment(0, kWidth, kHeight, true);
    const std::vector<float> albedo = resolveAttachment(kGBufferAlbedo, kWidth, kHeight, false);
    unbindRenderTarget();
    int covered = 0, left = kWidth, right = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            // A depth of 1 or more counts as a pixel no point was drawn into.
            if (depth[i] >= 1.0f) continue;
            ++covered;
            left = std::min(left, x);
            right = std::max(right, x);
            ASSERT_TRUE(std::isfinite(albedo[4 * i])) << x << "," << y;
            EXPECT_GT(albedo[4 * i] + albedo[4 * i + 1] + albedo[4 * i + 2], 0.0f) << "fogged sky colour";
        }
    // Hundreds of points, strung out across most of the picture.
    EXPECT_GT(covered, 100);
    // The covered columns must span more than 80 of the 160 pixels.
    EXPECT_GT(right - left, kWidth / 2);
}
