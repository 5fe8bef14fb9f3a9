// Wire simulation on llvmpipe, read back in the test only: the empty set, wires that hang
// and stay finite, no step and the warm-up's empty dispatch leaving them alone, one step
// against the Verlet formula worked on the host, many steps in one dispatch against one
// dispatch a step, wires cut between work groups, and tubes of degenerate segments drawn
// into a small G-buffer without NaN.
#include "gl_test_context.h"
#include "passes/wire_host_steps.h"
#include "passes/wires.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 64;

std::vector<float> readBuffer(GLuint buffer, size_t floats) {
    std::vector<float> data(floats);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(floats * sizeof(float)), data.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return data;
}

void upload(GLuint buffer, const std::vector<float>& values) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(values.size() * sizeof(float)), values.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

std::vector<int32_t> readTypes(const WireSet* set) {
    std::vector<int32_t> types(set->pointCount);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, set->typeBuffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(types.size() * sizeof(int32_t)), types.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return types;
}

std::vector<float> positionsOf(const WireSet* set) { return readBuffer(set->positionBuffer, set->pointCount * 4u); }

bool allFinite(const std::vector<float>& values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

WireEndpoints segment(const Vec3& a, const Vec3& b, int32_t seed) {
    return WireEndpoints{kWireSegment, a, b, 0.0f, seed, nullptr};
}

// Wires hung between two horizontal lines 200 units apart at the same height.
WireBundle hangingBundle(uint32_t wires, float segmentLength) {
    // The same seed on both lines: each wire runs straight along x, 200 units long.
    return WireBundle{segment(Vec3(-100, 50, -20), Vec3(-100, 50, 20), 7),
                      segment(Vec3(100, 50, -20), Vec3(100, 50, 20), 7), wires, segmentLength};
}

WireSimulation* simulationOf(const char* forceSource, bool usesCentres) {
    WireSimulation* simulation = nullptr;
    const std::string console =
        captureConsole([&] { simulation = createWireSimulation({.forceSource = forceSource, .usesCentres = usesCentres}); });
    EXPECT_TRUE(simulation->program.linked) << forceSource << ": " << console;
    return simulation;
}

class Wires : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        if (!frameState.commonBuffer) createCommonBuffer();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

TEST_F(Wires, AnEmptySetHasNoBuffersAndNeitherSimulatesNorDraws) {
    const WireBundle none = {segment(Vec3(-700, 600, 4000), Vec3(0.0f), 1), segment(Vec3(700, 800, 4000), Vec3(0.0f), 2),
                             0, 12.0f};
    WireSet* set = createWireSet(&none, 1);
    EXPECT_EQ(set->wireCount, 0u);
    EXPECT_EQ(set->pointCount, 0u);
    EXPECT_EQ(set->positionBuffer, 0u);
    EXPECT_EQ(wireGeometryBytes(set), 0u);
    WireSimulation* simulation = simulationOf("wires_phone.glsl", false);
    WireRenderer* renderer = createWireRenderer(wireGeometryBytes(set), 2.0f, kWireFogSky);
    EXPECT_EQ(renderer->geometryBuffer, 0u);
    simulateWires(simulation, set, 0.09f, 0.0f, 56000);
    generateWireGeometry(renderer, set);
    drawWires(renderer, set);
    EXPECT_FLOAT_EQ(simulation->smoothedStep, 0.4f * 0.09f);  // the step still follows dt
}

TEST_F(Wires, HangBelowTheirEndsAndStayFiniteAfterAWarmUp) {
    const WireBundle bundle = hangingBundle(8, 10.0f);
    WireSet* set = createWireSet(&bundle, 1);
    ASSERT_EQ(set->pointCount, 8u * 21u);
    const std::vector<float> before = positionsOf(set);
    WireSimulation* simulation = simulationOf("wires_standard.glsl", false);
    simulateWires(simulation, set, 0.09f, 0.0f, 4000);
    const std::vector<float> after = positionsOf(set);
    const std::vector<int32_t> types = readTypes(set);
    ASSERT_TRUE(allFinite(after));
    for (uint32_t i = 0; i < set->pointCount; ++i) {
        if (types[i] != 0) {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(after[4 * i + c], before[4 * i + c]) << "fixed point " << i;
        } else {
            EXPECT_LT(after[4 * i + 1], 50.0f) << "free point " << i << " sags";
        }
    }
    // The middle of each wire hangs lowest, by more than a few units but not by its length.
    for (uint32_t w = 0; w < 8; ++w) {
        const float middle = after[4 * (21 * w + 10) + 1];
        EXPECT_LT(middle, 45.0f);
        EXPECT_GT(middle, -50.0f);
    }
}

// A scene's wires from one spec: the set of its groups, the simulation, a renderer sized
// for the set with its fog type and the default tube radius, the steps a frame, and the
// settling run only when settling steps are asked for.
TEST_F(Wires, AnEntrySpecBuildsTheWiresAndSettlesThemOnlyWhenAsked) {
    const WireBundle bundle = hangingBundle(4, 10.0f);
    WireEntry settled{}, unsettled{};
    captureConsole([&] {
        settled = createWireEntry({.bundles = &bundle,
                                   .bundleCount = 1,
                                   .simulation = {.forceSource = "wires_standard.glsl"},
                                   .fogType = kWireFogVolcanic,
                                   .iterations = 30,
                                   .settleSteps = 4000,
                                   .settleStep = 0.09f});
        unsettled = createWireEntry({.bundles = &bundle,
                                     .bundleCount = 1,
                                     .simulation = {.forceSource = "wires_center.glsl", .usesCentres = true},
                                     .fogType = kWireFogBlack,
                                     .iterations = 20});
    });
    ASSERT_EQ(settled.wireSet->pointCount, 4u * 21u);
    EXPECT_EQ(settled.iterations, 30);
    EXPECT_EQ(settled.renderer->fogType, kWireFogVolcanic);
    EXPECT_EQ(settled.renderer->radius, 2.0f);
    EXPECT_EQ(settled.renderer->geometryBytes, wireGeometryBytes(settled.wireSet));
    EXPECT_FALSE(settled.simulation->usesCentres);
    EXPECT_FLOAT_EQ(settled.simulation->smoothedStep, 0.4f * 0.09f);
    EXPECT_LT(positionsOf(settled.wireSet)[4 * 10 + 1], 45.0f) << "the middle of the first wire sags";

    ASSERT_EQ(unsettled.wireSet->pointCount, 4u * 21u);
    EXPECT_EQ(unsettled.iterations, 20);
    EXPECT_EQ(unsettled.renderer->fogType, kWireFogBlack);
    EXPECT_TRUE(unsettled.simulation->usesCentres);
    EXPECT_EQ(unsettled.simulation->smoothedStep, 0.0f);
    EXPECT_EQ(positionsOf(unsettled.wireSet)[4 * 10 + 1], 50.0f) << "still strung straight at its ends' height";
}

// The start-up warm-up's empty dispatch too: on a chain in motion (the two position buffers
// differ), any point it stepped or wrote would change one of them.
TEST_F(Wires, ATimeStepNotAboveAMillionthAndTheWarmUpLeaveEverythingAlone) {
    const WireBundle bundle = hangingBundle(2, 10.0f);
    WireSet* set = createWireSet(&bundle, 1);
    std::vector<float> previous = positionsOf(set);
    for (size_t i = 0; i < previous.size(); i += 4) previous[i + 1] += 0.5f;
    upload(set->previousBuffer, previous);
    WireSimulation* simulation = simulationOf("wires_standard.glsl", false);
    const GLuint position = set->positionBuffer;
    const std::vector<float> before = positionsOf(set);
    simulateWires(simulation, set, 1e-6f, 0.0f, 20);
    simulateWires(simulation, set, 0.0f, 0.0f, 20);
    warmUpWireSimulation(simulation, set);
    EXPECT_EQ(simulation->smoothedStep, 0.0f);
    EXPECT_EQ(set->positionBuffer, position);
    EXPECT_EQ(positionsOf(set), before);
    EXPECT_EQ(readBuffer(set->previousBuffer, previous.size()), previous);
}

// One step of the standard source worked on the host: springs of 400, drag 0.08, mass 0.1,
// gravity, and the wind at time 0 (half its strength).
TEST_F(Wires, OneStepMovesEachFreePointByTheVerletFormula) {
    const WireBundle bundle = hangingBundle(3, 10.0f);
    WireSet* set = createWireSet(&bundle, 1);
    // Start from a disturbed chain: previous = position shifted, so v is not zero.
    std::vector<float> position = positionsOf(set), previous = position;
    const std::vector<int32_t> types = readTypes(set);
    for (uint32_t i = 0; i < set->pointCount; ++i) {
        if (types[i] != 0) continue;
        position[4 * i + 1] += 0.3f * std::sin(float(i));
        previous[4 * i + 2] += 0.05f;
    }
    upload(set->positionBuffer, position);
    upload(set->previousBuffer, previous);

    WireSimulation* simulation = simulationOf("wires_standard.glsl", false);
    const float dt = 0.05f;
    simulateWires(simulation, set, dt, 0.0f, 1);
    const std::vector<float> moved = positionsOf(set);
    const double h = 0.1 * (0.4 * dt);
    auto at = [](const std::vector<float>& v, uint32_t i, int c) { return double(v[4 * i + c]); };
    for (uint32_t i = 0; i < set->pointCount; ++i) {
        if (types[i] != 0) continue;
        double force[3] = {0.0, -9.8 * 0.1 + 0.1 * 0.5, 0.3 * 0.5};  // gravity and the wind at half strength
        for (const uint32_t n : {i - 1, i + 1}) {
            double d[3], length = 0.0;
            for (int c = 0; c < 3; ++c) d[c] = at(position, i, c) - at(position, n, c), length += d[c] * d[c];
            length = std::sqrt(length);
            const double rest = at(position, n, 3);
            for (int c = 0; c < 3; ++c) force[c] += -400.0 * (length - rest) * d[c] / length;
        }
        for (int c = 0; c < 3; ++c) {
            const double v = (at(position, i, c) - at(previous, i, c)) / h;
            const double a = (force[c] - 0.08 * v) / 0.1;
            const double expected = 2.0 * at(position, i, c) - at(previous, i, c) + a * h * h;
            EXPECT_NEAR(at(moved, i, c), expected, 1e-4) << "point " << i << " axis " << c;
        }
    }
}

struct SourceCase {
    const char* forceSource;
    bool usesCentres;
};

class WireDispatches : public Wires, public ::testing::WithParamInterface<SourceCase> {};

// Many steps in one dispatch (the chain in shared memory) and one dispatch a step (the
// neighbours from the storage buffer) give the same wires.
TEST_P(WireDispatches, ManyStepsInOneDispatchMatchOneDispatchAStep) {
    const WireBundle bundles[] = {
        hangingBundle(40, 6.0f),  // 35 points a wire: several wires share a group
        {WireEndpoints{kWireSphere, Vec3(0, 0, 0), Vec3(0.0f), 120.0f, 31, nullptr},
         WireEndpoints{kWireBall, Vec3(10, 20, 0), Vec3(0.0f), 30.0f, 77, nullptr}, 30, 3.0f},
    };
    WireSet* batched = createWireSet(bundles, 2);
    WireSet* stepwise = createWireSet(bundles, 2);
    ASSERT_TRUE(batched->chunksHoldWholeWires);
    ASSERT_GT(batched->chunkCount, 2u);
    WireSimulation* many = simulationOf(GetParam().forceSource, GetParam().usesCentres);
    WireSimulation* one = simulationOf(GetParam().forceSource, GetParam().usesCentres);
    one->stepsPerDispatch = 1;
    for (const float dt : {0.09f, 0.03f, 0.05f}) {
        simulateWires(many, batched, dt, 1.7f, 150);
        simulateWires(one, stepwise, dt, 1.7f, 150);
    }
    const std::vector<float> a = positionsOf(batched), b = positionsOf(stepwise);
    const std::vector<float> aPrevious = readBuffer(batched->previousBuffer, a.size());
    const std::vector<float> bPrevious = readBuffer(stepwise->previousBuffer, b.size());
    ASSERT_TRUE(allFinite(a));
    float largest = 0.0f, moved = 0.0f;
    for (size_t k = 0; k < a.size(); ++k) {
        largest = std::fmax(largest, std::fabs(a[k] - b[k]));
        largest = std::fmax(largest, std::fabs(aPrevious[k] - bPrevious[k]));
        moved = std::fmax(moved, std::fabs(a[k] - aPrevious[k]));
    }
    EXPECT_LT(largest, 1e-3f);
    EXPECT_GT(moved, 0.0f);  // the wires were still moving: the comparison saw real steps
}

INSTANTIATE_TEST_SUITE_P(ForceSources, WireDispatches,
                         ::testing::Values(SourceCase{"wires_standard.glsl", false}, SourceCase{"wires_phone.glsl", false},
                                           SourceCase{"wires_center.glsl", true},
                                           SourceCase{"wires_center_hor.glsl", true}));

class WireHostSteps : public Wires, public ::testing::WithParamInterface<const char*> {
protected:
    // Short wires near the origin and telephone lines far out (where a float's step is
    // coarse), more than 600 points so the phone source's springs soften over the indices.
    static constexpr WireBundle kBundles[] = {
        {{kWireSegment, Vec3(-100, 50, -20), Vec3(-100, 50, 20), 0.0f, 7, nullptr},
         {kWireSegment, Vec3(100, 50, -20), Vec3(100, 50, 20), 0.0f, 7, nullptr}, 40, 12.0f},
        {{kWireSphere, Vec3(0, 700, 4000), Vec3(0.0f), 200.0f, 22231, nullptr},
         {kWireBall, Vec3(300, 600, 4100), Vec3(0.0f), 20.0f, 1267, nullptr}, 60, 32.0f},
    };

    // The largest difference of either position buffer over points [first, last).
    static float largestDifference(const WireSet* a, const WireSet* b, uint32_t first, uint32_t last) {
        const std::vector<float> pa = positionsOf(a), pb = positionsOf(b);
        const std::vector<float> qa = readBuffer(a->previousBuffer, pa.size()), qb = readBuffer(b->previousBuffer, pb.size());
        float largest = 0.0f;
        for (size_t k = 4 * size_t(first); k < 4 * size_t(last); ++k)
            largest = std::fmax(largest, std::fmax(std::fabs(pa[k] - pb[k]), std::fabs(qa[k] - qb[k])));
        return largest;
    }
};

// Ten steps worked on the host and on the GPU from a disturbed chain: the same operations
// in the same order, so they agree to the last bits (a rare rounding may differ by an ulp).
TEST_P(WireHostSteps, HostStepsRoundLikeTheGpu) {
    WireSet* set = createWireSet(kBundles, 1);
    std::vector<float> positions = positionsOf(set), previous = readBuffer(set->previousBuffer, positions.size());
    const std::vector<int32_t> types = readTypes(set);
    for (uint32_t i = 0; i < set->pointCount; ++i) {
        if (types[i] != 0) continue;
        positions[4 * i + 1] += 0.3f * std::sin(float(i));
        previous[4 * i + 2] += 0.05f;
    }
    upload(set->positionBuffer, positions);
    upload(set->previousBuffer, previous);
    WireSimulation* onGpu = simulationOf(GetParam(), false);
    const WireForceModel* model = onGpu->hostModel;
    ASSERT_NE(model, nullptr);
    constexpr int32_t kSteps = 10;
    simulateWires(onGpu, set, 0.25f, 0.0f, kSteps);
    stepWiresOnHost(model, reinterpret_cast<float(*)[4]>(positions.data()),
                    reinterpret_cast<float(*)[4]>(previous.data()), types.data(), set->pointCount,
                    0.1f * onGpu->smoothedStep, 0.0f, kSteps);
    const std::vector<float> gpu = positionsOf(set);
    float largest = 0.0f;
    for (size_t k = 0; k < gpu.size(); ++k) largest = std::fmax(largest, std::fabs(gpu[k] - positions[k]));
    EXPECT_LE(largest, 8 * (std::nextafter(100.0f, 200.0f) - 100.0f));  // a few ulps at the largest coordinate
}

// Over a settling run the Verlet steps amplify every last-bit rounding (far from the origin
// a step moves a point by a few ulps of its coordinate), so no two ways of rounding stay
// bit-identical for long: the GPU differs from itself about as much when every free point
// starts one ulp away. The host run must stay within twice that spread of the GPU run, for
// the wires near the origin and for the far ones each, and the wires must have sagged.
TEST_P(WireHostSteps, ASettlingRunOnTheHostStaysWithinTheGpusOwnRoundingSpread) {
    WireSet* host = createWireSet(kBundles, 2);
    WireSet* gpu = createWireSet(kBundles, 2);
    WireSet* nudged = createWireSet(kBundles, 2);
    const uint32_t nearPoints = createWireSet(kBundles, 1)->pointCount;
    ASSERT_GT(host->pointCount, 600u);
    const std::vector<float> start = positionsOf(host);
    std::vector<float> nudge = readBuffer(nudged->previousBuffer, start.size());
    const std::vector<int32_t> types = readTypes(nudged);
    for (uint32_t i = 0; i < nudged->pointCount; ++i)
        if (types[i] == 0) nudge[4 * i + 1] = std::nextafter(nudge[4 * i + 1], 0.0f);
    upload(nudged->previousBuffer, nudge);

    WireSimulation* onHost = simulationOf(GetParam(), false);
    WireSimulation* onGpu = simulationOf(GetParam(), false);
    WireSimulation* onGpuNudged = simulationOf(GetParam(), false);
    onGpu->hostModel = nullptr;
    onGpuNudged->hostModel = nullptr;
    constexpr int32_t kSteps = 3 * kWireHostStepsFrom;
    simulateWires(onHost, host, 0.09f, 0.0f, kSteps);
    simulateWires(onGpu, gpu, 0.09f, 0.0f, kSteps);
    simulateWires(onGpuNudged, nudged, 0.09f, 0.0f, kSteps);

    const std::vector<float> settled = positionsOf(host);
    ASSERT_TRUE(allFinite(settled));
    float sag = 0.0f;
    for (size_t k = 0; k < settled.size(); ++k) sag = std::fmax(sag, start[k] - settled[k]);
    EXPECT_GT(sag, 10.0f);
    const uint32_t ranges[2][2] = {{0, nearPoints}, {nearPoints, host->pointCount}};
    for (const auto& range : ranges) {
        const float hostSpread = largestDifference(host, gpu, range[0], range[1]);
        const float gpuSpread = largestDifference(nudged, gpu, range[0], range[1]);
        std::printf("%s, points %u to %u: host against GPU %g, GPU against itself nudged %g\n", GetParam(), range[0],
                    range[1], hostSpread, gpuSpread);
        EXPECT_GT(gpuSpread, 0.0f);
        EXPECT_LE(hostSpread, 2.0f * gpuSpread);
    }
}

INSTANTIATE_TEST_SUITE_P(ForceSources, WireHostSteps, ::testing::Values("wires_standard.glsl", "wires_phone.glsl"));

TEST_F(Wires, AWireLongerThanAGroupIsCutAndStillHangs) {
    const WireBundle bundles[] = {hangingBundle(3, 10.0f), hangingBundle(1, 0.3f)};  // the second: 668 points
    WireSet* set = createWireSet(bundles, 2);
    EXPECT_FALSE(set->chunksHoldWholeWires);
    WireSimulation* simulation = simulationOf("wires_standard.glsl", false);
    simulateWires(simulation, set, 0.09f, 0.0f, 300);
    const std::vector<float> after = positionsOf(set);
    ASSERT_TRUE(allFinite(after));
    const uint32_t middle = 3 * 21 + 334;
    EXPECT_LT(after[4 * middle + 1], 50.0f);
}

class WireTubes : public Wires {
protected:
    void SetUp() override {
        Wires::SetUp();
        if (!target.framebuffer) captureConsole([&] { createGBuffer(&target, kSize, kSize, kGBufferOneSample); });
        useFreeCamera(FreeCamera{.eye = Vec3(0, 0, 60), .target = Vec3(0, 0, 0), .up = Vec3(0, 1, 0),
                                 .fov = 60, .aspect = 1, .nearPlane = 0.1f, .farPlane = 5000});
        updateCommon();
    }

    // Draws the set's tubes into the cleared G-buffer and reads the albedo and normals back.
    std::vector<float> drawAndRead(const WireRenderer* renderer, const WireSet* set, GLenum attachment) {
        bindRenderTarget(&target, GL_FRAMEBUFFER);
        setViewport(&target);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        drawWires(renderer, set);
        std::vector<float> pixels(kSize * kSize * 3);
        glReadBuffer(attachment);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_FLOAT, pixels.data());
        unbindRenderTarget();
        return pixels;
    }

    static RenderTarget target;
};

RenderTarget WireTubes::target;

TEST_F(WireTubes, DegenerateSegmentsGetAFrameAndPutNoNaNIntoTheGBuffer) {
    // A wire of zero length, one shorter than a segment, and one along (1, 1, 1).
    const WireBundle bundles[] = {
        {segment(Vec3(5, 5, 5), Vec3(5, 5, 5), 1), segment(Vec3(5, 5, 5), Vec3(5, 5, 5), 2), 1, 10.0f},
        {segment(Vec3(-20, 0, 0), Vec3(-20, 0, 0), 1), segment(Vec3(-17, 1, 0), Vec3(-17, 1, 0), 2), 1, 10.0f},
        {segment(Vec3(-15, -15, -15), Vec3(-15, -15, -15), 1), segment(Vec3(15, 15, 15), Vec3(15, 15, 15), 2), 1,
         4.0f},
    };
    WireSet* set = createWireSet(bundles, 3);
    EXPECT_EQ(set->pointCount, 2u + 2u + 14u);
    WireRenderer* renderer = nullptr;
    const std::string console =
        captureConsole([&] { renderer = createWireRenderer(wireGeometryBytes(set), 2.0f, kWireFogBlack); });
    ASSERT_TRUE(renderer->geometryProgram.linked && renderer->renderProgram.linked) << console;
    generateWireGeometry(renderer, set);

    const std::vector<float> geometry = readBuffer(renderer->geometryBuffer, wireGeometryBytes(set) / 4);
    ASSERT_TRUE(allFinite(geometry));
    // Every written normal (w 0) is a unit vector; the last point of each wire wrote nothing.
    const std::vector<int32_t> types = readTypes(set);
    for (uint32_t i = 0; i < set->pointCount; ++i) {
        for (uint32_t v = 0; v < kWireVerticesPerPoint; ++v) {
            const float* normal = &geometry[(i * kWireVerticesPerPoint + v) * 8 + 4];
            const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            EXPECT_NEAR(length, types[i] == 1 ? 0.0f : 1.0f, 1e-4f) << "point " << i << " vertex " << v;
        }
    }

    const std::vector<float> normals = drawAndRead(renderer, set, GL_COLOR_ATTACHMENT2);
    const std::vector<float> albedo = drawAndRead(renderer, set, GL_COLOR_ATTACHMENT0);
    EXPECT_TRUE(allFinite(normals));
    EXPECT_TRUE(allFinite(albedo));
    int drawn = 0;
    for (size_t k = 0; k < albedo.size(); k += 3) drawn += std::fabs(albedo[k] - 0.7f) < 0.01f;
    EXPECT_GT(drawn, 20);  // the diagonal tube is seen
}

}  // namespace
