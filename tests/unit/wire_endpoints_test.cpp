// The endpoint distributions: where each kind puts its points, and that each seeds the
// shared generator itself.
#include "frame/runtime.h"
#include "passes/wire_endpoints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Fixed end points let the tests know where the points must lie. The empty braces zero every other
// field, including the custom routine.
WireEndpoints endpointsOf(int32_t kind, float radius, int32_t seed) {
    WireEndpoints ends{};
    ends.kind = kind;
    ends.centre = Vec3(10.0f, -20.0f, 30.0f);
    ends.secondPoint = Vec3(-50.0f, 70.0f, 5.0f);
    ends.radius = radius;
    ends.seed = seed;
    return ends;
}

void fillWithSevens(Vec3* points, uint32_t count, const WireEndpoints*) {
    for (uint32_t i = 0; i < count; ++i) points[i] = Vec3(7.0f);
}

}  // namespace

// The expected point is rebuilt by hand. Each of the first three draws maps to [-1, 1] as 2d/32767
// − 1, and their vector is normalised. The fourth draw, r4 in [0, 1], gives the distance radius ×
// cbrt(radius × r4), which is at most 16 for radius 8.
TEST(WireEndpoints, TheFirstBallPointFollowsTheGeneratorFromItsSeed) {
    // Seed 0 gives 38, 7719, 21238, then the distance draw.
    setRandomSeed(0);
    // The comma expression discards the three direction draws so that r4 is the fourth.
    nextRandom(), nextRandom(), nextRandom();
    const float r4 = float(nextRandom()) / 32767.0f;
    Vec3 direction(2.0f * 38 / 32767.0f - 1.0f, 2.0f * 7719 / 32767.0f - 1.0f, 2.0f * 21238 / 32767.0f - 1.0f);
    normalize(direction);
    const WireEndpoints ends = endpointsOf(kEndpointsBall, 8.0f, 0);
    const Vec3 want = ends.centre + direction * (8.0f * std::cbrt(8.0f * r4));
    // Reseeding to 12345 before the call shows that the result depends only on the seed 0 held in
    // ends.
    setRandomSeed(12345);  // the distribution seeds itself
    Vec3 got;
    generateWireEndpoints(ends, &got, 1);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// A ball reaches at most radius × cbrt(radius) because r4 ≤ 1: about 1170 for radius 200, and
// exactly 1 for radius 1. A sphere stays within 1e-3 of its radius.
TEST(WireEndpoints, EachKindKeepsItsPointsWhereItSays) {
    constexpr uint32_t kCount = 200;
    const struct {
        int32_t kind;
        float radius;
        float minDistance, maxDistance;  // from the centre
    } cases[] = {
        {kEndpointsBall, 200.0f, 0.0f, 200.0f * std::cbrt(200.0f)},
        {kEndpointsBall, 1.0f, 0.0f, 1.0f},
        {kEndpointsSphere, 50.0f, 50.0f - 1e-3f, 50.0f + 1e-3f},
    };
    for (const auto& c : cases) {
        Vec3 points[kCount];
        generateWireEndpoints(endpointsOf(c.kind, c.radius, 77), points, kCount);
        float furthest = 0.0f;
        for (const Vec3& p : points) {
            const float d = distance(p, Vec3(10.0f, -20.0f, 30.0f));
            EXPECT_GE(d, c.minDistance) << "kind " << c.kind;
            // The factor 1.0001 allows for float rounding at the bound.
            EXPECT_LE(d, c.maxDistance * 1.0001f) << "kind " << c.kind;
            furthest = std::max(furthest, d);
        }
        EXPECT_GT(furthest, 0.5f * c.maxDistance) << "kind " << c.kind << " spreads out";
    }
}

// A point lies on the segment exactly when its distances to both ends add up to the length.
TEST(WireEndpoints, SegmentPointsLieBetweenItsEnds) {
    const WireEndpoints ends = endpointsOf(kEndpointsSegment, 0.0f, 5);
    Vec3 points[50];
    generateWireEndpoints(ends, points, 50);
    const float length = distance(ends.centre, ends.secondPoint);
    for (const Vec3& p : points)
        EXPECT_NEAR(distance(p, ends.centre) + distance(p, ends.secondPoint), length, 1e-3f);
}

TEST(WireEndpoints, SameSeedSamePointsAndCustomFillsItsOwn) {
    Vec3 a[10], b[10];
    generateWireEndpoints(endpointsOf(kEndpointsSphere, 3.0f, 42), a, 10);
    // One draw between the two calls moves the shared generator, so equal output shows that each
    // call reseeds it.
    nextRandom();
    generateWireEndpoints(endpointsOf(kEndpointsSphere, 3.0f, 42), b, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i].x, b[i].x);

    WireEndpoints custom = endpointsOf(kEndpointsCustom, 0.0f, 0);
    custom.custom = fillWithSevens;
    generateWireEndpoints(custom, a, 10);
    for (const Vec3& p : a) EXPECT_EQ(p.z, 7.0f);
}
