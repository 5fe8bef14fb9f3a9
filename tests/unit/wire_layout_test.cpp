// Wire end points and point layout, on the host: where each placement kind puts its
// points, that a seed fixes them, the point count of a wire and the rest lengths.
#include "passes/wires.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

constexpr uint32_t kPoints = 200;

// The fields are given in order: kind, centre, second point, radius, seed and custom routine.
TEST(WireEnds, SpherePointsLieOnTheSphere) {
    const WireEndpoints set{kWireSphere, Vec3(710, 190, 180), Vec3(0.0f), 160.0f, 133116, nullptr};
    std::vector<Vec3> points(kPoints);
    placeWireEnds(&set, points.data(), kPoints);
    for (const Vec3& p : points) EXPECT_NEAR(distance(p, set.centre), 160.0f, 0.01f);
}

// Radius 10 bounds the distance at 10 × cbrt(10), about 21.5.
TEST(WireEnds, BallPointsLieWithinRadiusTimesTheCubeRootOfRadius) {
    const WireEndpoints set{kWireBall, Vec3(2010, 0, 0), Vec3(0.0f), 10.0f, 99116, nullptr};
    std::vector<Vec3> points(kPoints);
    placeWireEnds(&set, points.data(), kPoints);
    float farthest = 0.0f;
    for (const Vec3& p : points) farthest = std::fmax(farthest, distance(p, set.centre));
    EXPECT_LE(farthest, 10.0f * std::cbrt(10.0f) + 1e-3f);
    EXPECT_GT(farthest, 10.0f);  // the radius enters twice: points reach beyond it
}

TEST(WireEnds, SegmentPointsLieBetweenItsEnds) {
    // The segment runs from the origin to (100, 50, 0), so every point has y = x / 2, x between 0
    // and 100, and z equal to 0.
    const WireEndpoints set{kWireSegment, Vec3(0, 0, 0), Vec3(100, 50, 0), 0.0f, 3, nullptr};
    std::vector<Vec3> points(kPoints);
    placeWireEnds(&set, points.data(), kPoints);
    for (const Vec3& p : points) {
        EXPECT_NEAR(p.y, p.x * 0.5f, 1e-3f);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 100.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

// The first call runs on whatever state the generator holds. Reseeding and drawing before the
// second call changes nothing, because the set's own seed 1336 decides.
TEST(WireEnds, TheSeedFixesThePointsWhateverRanBefore) {
    const WireEndpoints set{kWireSphere, Vec3(0.0f), Vec3(0.0f), 260.0f, 1336, nullptr};
    std::vector<Vec3> first(8), second(8);
    placeWireEnds(&set, first.data(), 8);
    setRandomSeed(12345);
    nextRandom();
    placeWireEnds(&set, second.data(), 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(first[k].x, second[k].x);
        EXPECT_EQ(first[k].y, second[k].y);
        EXPECT_EQ(first[k].z, second[k].z);
    }
}

// Point k goes to centre + (k, 0, 0), so point 2 of a set centred at (5, 6, 7) is (7, 6, 7).
void placeAtCentrePlusIndex(Vec3* points, uint32_t count, const WireEndpoints* set) {
    for (uint32_t k = 0; k < count; ++k) points[k] = set->centre + Vec3(float(k), 0.0f, 0.0f);
}

TEST(WireEnds, ACustomSetIsPlacedByItsOwnRoutine) {
    const WireEndpoints set{kWireCustom, Vec3(5, 6, 7), Vec3(0.0f), 1.0f, 0, placeAtCentrePlusIndex};
    Vec3 points[3];
    placeWireEnds(&set, points, 3);
    EXPECT_EQ(points[2].x, 7.0f);
    EXPECT_EQ(points[2].y, 6.0f);
}

// The cases fit ceil(length / segmentLength) + 1 with a floor of 2. A length of 100 gives 10
// segments and 11 points. A length of 105 gives 10.5, rounded up to 11 segments and 12 points.
// Lengths 5 and 0 give 2 points, and a segment length of 0 also gives 2 instead of dividing by
// zero.
TEST(WirePoints, CountIsSegmentsPlusOneAndAtLeastTwo) {
    const struct {
        Vec3 end;
        float segmentLength;
        uint32_t points;
    } cases[] = {
        {Vec3(100, 0, 0), 10.0f, 11},  // whole segments
        {Vec3(105, 0, 0), 10.0f, 12},  // a shorter last segment
        {Vec3(3, 4, 0), 10.0f, 2},     // shorter than one segment
        {Vec3(0, 0, 0), 10.0f, 2},     // zero length
        {Vec3(50, 0, 0), 0.0f, 2},     // no segment length
    };
    for (const auto& c : cases)
        EXPECT_EQ(wirePointCount(Vec3(0.0f), c.end, c.segmentLength), c.points) << c.end.x << " / " << c.segmentLength;
}

// A length of 25 with segments of 10 gives 4 points, at z = 0, 10, 20 and 25. The fourth column is
// 10 for every point but the last, which carries the remainder 25 − 20 = 5. The types are −1 for
// the first point, 0 for inner points and 1 for the last.
TEST(WirePoints, InnerPointsCarryTheSegmentLengthAndTheLastTheRemainder) {
    const Wire wire{Vec3(0, 10, 0), Vec3(0, 10, 25), Vec3(0.0f), 10.0f};
    float positions[4][4];
    int32_t types[4];
    // layoutWirePoints fills one row per point, so the arrays must hold the wirePointCount of the
    // wire; here that is 4.
    layoutWirePoints(wire, positions, types);
    const float expected[4][4] = {{0, 10, 0, 10}, {0, 10, 10, 10}, {0, 10, 20, 10}, {0, 10, 25, 5}};
    const int32_t expectedTypes[4] = {-1, 0, 0, 1};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(types[j], expectedTypes[j]) << j;
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(positions[j][c], expected[j][c]) << j << "," << c;
    }
}

// Even at zero length the floor of two points holds. Both points sit at the shared end, and the
// last carries a rest length of 0.
TEST(WirePoints, AWireOfZeroLengthIsTwoFixedPointsAtItsEnd) {
    const Wire wire{Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(0.0f), 12.0f};
    float positions[2][4];
    int32_t types[2];
    layoutWirePoints(wire, positions, types);
    EXPECT_EQ(types[0], -1);
    EXPECT_EQ(types[1], 1);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(positions[j][0], 1.0f);
        EXPECT_EQ(positions[j][2], 3.0f);
    }
    EXPECT_EQ(positions[1][3], 0.0f);
}

}  // namespace
