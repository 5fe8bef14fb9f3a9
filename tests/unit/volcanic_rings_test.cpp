// The volcanic scene's ring placement of wire ends (placeRing): its own seed, its ranges,
// and the two rings of a group meeting at one angle per wire.
#include "runtime/runtime.h"
#include "scenes/volcanic_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

WireEndpoints ring(Vec3 centre, float radius, int32_t seed) {
    return WireEndpoints{kWireCustom, centre, Vec3(), radius, seed, placeRing};
}

std::vector<Vec3> place(const WireEndpoints& set, uint32_t count) {
    std::vector<Vec3> points(count);
    placeRing(points.data(), count, &set);
    return points;
}

float horizontalDistance(const Vec3& p, const Vec3& centre) {
    return std::hypot(p.x - centre.x, p.z - centre.z);
}

}  // namespace

TEST(VolcanicRings, EverySeedGivesTheDrawsOfSeedFive) {
    setRandomSeed(99);  // whatever ran before
    const std::vector<Vec3> withOwnSeed = place(ring(Vec3(0, 250, 0), 400, 1337), 48);
    const std::vector<Vec3> withFive = place(ring(Vec3(0, 250, 0), 400, 5), 48);
    for (size_t i = 0; i < withFive.size(); ++i) {
        EXPECT_EQ(withOwnSeed[i].x, withFive[i].x) << i;
        EXPECT_EQ(withOwnSeed[i].y, withFive[i].y) << i;
        EXPECT_EQ(withOwnSeed[i].z, withFive[i].z) << i;
    }
    // The first point worked out once outside the code: from state 5 the first three draws
    // are 54, 28693 and 12255 (of 32767), so the point lies 400 + 160 * 54/32767 = 400.2637
    // from the axis at the angle 6.28 * 28693/32767 = 5.499192 and 10 * 12255/32767 = 3.740
    // above the centre.
    EXPECT_NEAR(withFive[0].x, 283.4266f, 1e-2f);
    EXPECT_NEAR(withFive[0].y, 253.7400f, 1e-3f);
    EXPECT_NEAR(withFive[0].z, -282.6311f, 1e-2f);
}

TEST(VolcanicRings, PointsLieInTheRingBandAboveTheCentre) {
    const WireEndpoints sets[] = {ring(Vec3(0, 250, 0), 400, 1337), ring(Vec3(0, -220, 0), 100, 1336),
                                  ring(Vec3(30, 7, -50), 0, 0)};
    for (const WireEndpoints& set : sets) {
        const std::vector<Vec3> points = place(set, 500);
        float nearest = 1e9f, farthest = 0, lowest = 1e9f, highest = -1e9f;
        for (const Vec3& p : points) {
            const float d = horizontalDistance(p, set.centre);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            lowest = std::min(lowest, p.y - set.centre.y);
            highest = std::max(highest, p.y - set.centre.y);
        }
        EXPECT_GE(nearest, set.radius - 1e-3f);
        EXPECT_LE(farthest, set.radius + 160.0f + 1e-3f);
        EXPECT_GE(lowest, 0.0f);
        EXPECT_LE(highest, 10.0f + 1e-4f);
        // Spread over the band, not bunched: 500 draws reach near both of its edges.
        EXPECT_LT(nearest, set.radius + 5.0f);
        EXPECT_GT(farthest, set.radius + 155.0f);
    }
}

TEST(VolcanicRings, WireKJoinsBothRingsAtOneAngleAndOneSpread) {
    // The roof ring and the floor ring of the scene's one group.
    const Vec3 top(0, 250, 0), bottom(0, -220, 0);
    const std::vector<Vec3> a = place(ring(top, 400, 1337), 48);
    const std::vector<Vec3> b = place(ring(bottom, 100, 1336), 48);
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_NEAR(std::atan2(a[k].z, a[k].x), std::atan2(b[k].z, b[k].x), 1e-5f) << k;
        EXPECT_NEAR(horizontalDistance(a[k], top) - 400.0f, horizontalDistance(b[k], bottom) - 100.0f, 1e-3f) << k;
        EXPECT_NEAR(a[k].y - top.y, b[k].y - bottom.y, 1e-4f) << k;
    }
}
