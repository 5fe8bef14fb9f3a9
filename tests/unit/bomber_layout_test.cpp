// The bomber scene's layout: the side-snapped wire ends of both variants and the
// formation's positions as bomb_t carries it along -x.
#include "scenes/bomber_layout.h"

#include "passes/wires.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Variant {
    const char* name;
    WirePlacement place;
    float xPositive, xNegative, ySpread;
};

const Variant kVariants[] = {
    {"A", placeSideSnappedA, 271.0f, -90.0f, 0.3f},
    {"B", placeSideSnappedB, 250.0f, -250.0f, 0.4f},
};

WireEndpoints sideSet(const Vec3& centre, float radius, int32_t seed, WirePlacement place) {
    return WireEndpoints{kWireCustom, centre, Vec3(0.0f), radius, seed, place};
}

std::vector<Vec3> place(const Variant& variant, const WireEndpoints& set, uint32_t count) {
    std::vector<Vec3> points(count, Vec3(12345.0f));
    variant.place(points.data(), count, &set);
    return points;
}

}  // namespace

TEST(BomberLayout, CountZeroOnlyReseedsTheGenerator) {
    for (const Variant& variant : kVariants) {
        setRandomSeed(22231);
        const int firstDraw = nextRandom();
        setRandomSeed(7);
        nextRandom();
        const WireEndpoints set = sideSet(Vec3(-700.0f, 600.0f, 4000.0f), 200.0f, 22231, variant.place);
        Vec3 untouched(12345.0f);
        variant.place(&untouched, 0, &set);
        EXPECT_EQ(nextRandom(), firstDraw) << variant.name;
        EXPECT_EQ(untouched.x, 12345.0f) << variant.name;
        EXPECT_EQ(untouched.z, 12345.0f) << variant.name;
    }
}

TEST(BomberLayout, TheSameSetGivesTheSamePointsWhateverRanBefore) {
    for (const Variant& variant : kVariants) {
        const WireEndpoints set = sideSet(Vec3(800.0f, 400.0f, 6000.0f), 200.0f, 1267, variant.place);
        const std::vector<Vec3> first = place(variant, set, 32);
        setRandomSeed(99);
        for (int i = 0; i < 17; ++i) nextRandom();
        const std::vector<Vec3> second = place(variant, set, 32);
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].x, second[i].x) << variant.name << " point " << i;
            EXPECT_EQ(first[i].y, second[i].y) << variant.name << " point " << i;
            EXPECT_EQ(first[i].z, second[i].z) << variant.name << " point " << i;
        }
    }
}

// Whatever the centre's x, every x is one of the variant's two walls; y and z stay within
// the ball the ends are drawn from (its radius is R cbrt(R), the radius entering twice).
TEST(BomberLayout, EveryEndSitsOnOneOfTheTwoWalls) {
    const struct {
        Vec3 centre;
        float radius;
        int32_t seed;
    } sets[] = {
        {Vec3(-700.0f, 600.0f, 4000.0f), 200.0f, 22231},
        {Vec3(700.0f, 800.0f, 4000.0f), 2.0f, 1267},
        {Vec3(-1.0f, 730.0f, 5500.0f), 2.0f, 22267},
        {Vec3(800.0f, 400.0f, 6000.0f), 200.0f, 1267},
        {Vec3(0.0f, 0.0f, 0.0f), 200.0f, 5},
    };
    for (const Variant& variant : kVariants) {
        for (const auto& s : sets) {
            const WireEndpoints set = sideSet(s.centre, s.radius, s.seed, variant.place);
            const std::vector<Vec3> points = place(variant, set, 64);
            const float reach = s.radius * std::cbrt(s.radius) * 1.0001f;
            int positive = 0;
            for (const Vec3& p : points) {
                EXPECT_TRUE(p.x == variant.xPositive || p.x == variant.xNegative) << variant.name << " x " << p.x;
                positive += p.x == variant.xPositive;
                EXPECT_LE(std::fabs(p.y - s.centre.y), variant.ySpread * reach) << variant.name;
                EXPECT_LE(std::fabs(p.z - s.centre.z), reach) << variant.name;
            }
            // A ball around x = 0 straddles the split, so both walls get ends.
            if (s.centre.x == 0.0f) {
                EXPECT_TRUE(positive > 0 && positive < 64) << variant.name << " " << positive;
            }
        }
    }
}

// Variant A spends one more draw per point: its first end has the same direction and
// distance as B's, its later ends do not.
TEST(BomberLayout, VariantADiscardsOneDrawPerPoint) {
    const Vec3 centre(0.0f, 500.0f, 1000.0f);
    const std::vector<Vec3> a = place(kVariants[0], sideSet(centre, 200.0f, 4242, placeSideSnappedA), 2);
    const std::vector<Vec3> b = place(kVariants[1], sideSet(centre, 200.0f, 4242, placeSideSnappedB), 2);
    EXPECT_EQ(a[0].z, b[0].z);
    EXPECT_FLOAT_EQ((a[0].y - centre.y) / 0.3f, (b[0].y - centre.y) / 0.4f);
    EXPECT_NE(a[1].z, b[1].z);
}

// The formation computed the long way: offset * 37.19 turned 99.669 degrees about y
// (x' = x cos + z sin, z' = z cos - x sin), added to the leader's start, bomb_t along -x.
TEST(BomberLayout, FormationPositionsAtBombTZeroAnd8000) {
    const double turn = 99.669 * 3.14159265358979 / 180.0;
    const struct {
        float bombT;
        int index;
    } cases[] = {{0.0f, 0}, {0.0f, 1}, {0.0f, 2}, {0.0f, 3}, {8000.0f, 0}, {8000.0f, 1}, {8000.0f, 2}, {8000.0f, 3}};
    for (const auto& c : cases) {
        const Vec3 offset = kBomberFormation[c.index] * 37.19f;
        const double x = 11156.0322 + offset.x * std::cos(turn) + offset.z * std::sin(turn) - c.bombT;
        const double z = 16371.9004 + offset.z * std::cos(turn) - offset.x * std::sin(turn);
        const Vec3 p = bomberPosition(c.index, c.bombT);
        EXPECT_NEAR(p.x, x, 0.01) << "bomber " << c.index << " at bomb_t " << c.bombT;
        EXPECT_NEAR(p.y, 22705.4492, 0.01) << "bomber " << c.index << " at bomb_t " << c.bombT;
        EXPECT_NEAR(p.z, z, 0.01) << "bomber " << c.index << " at bomb_t " << c.bombT;
    }
    const Vec3 leader = bomberPosition(0, 0.0f);
    EXPECT_EQ(leader.x, 11156.0322f);
    EXPECT_EQ(leader.y, 22705.4492f);
    EXPECT_EQ(leader.z, 16371.9004f);
    for (int i = 0; i < kBomberCount; ++i) {
        EXPECT_FLOAT_EQ(bomberPosition(i, 8000.0f).x, bomberPosition(i, 0.0f).x - 8000.0f) << i;
        EXPECT_EQ(bomberPosition(i, 8000.0f).z, bomberPosition(i, 0.0f).z) << i;
    }
}
