/*
 * Fills point arrays for wire ends from one of three seeded random distributions, or hands the
 * array to a custom callback. Each distribution draws its numbers in a fixed order after seeding,
 * so the same seed and kind reproduce the same points.
 */
#include "passes/wire_endpoints.h"

#include "frame/runtime.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318531f;

float nextUnit() { return float(nextRandom()) / 32767.0f; }

// A direction from three draws in -1..1 (never all zero: 2 * n / 32767 - 1 is never 0 for
// an integer n), then a fourth draw for the distance.
Vec3 ballPoint(const WireEndpoints& ends) {
    Vec3 direction;
    direction.x = 2.0f * nextUnit() - 1.0f;
    direction.y = 2.0f * nextUnit() - 1.0f;
    direction.z = 2.0f * nextUnit() - 1.0f;
    // Drawn after the direction, as the fourth number of each point; the radius multiplies both
    // inside and outside the cube root.
    const float distance = ends.radius * std::cbrt(ends.radius * nextUnit());
    normalize(direction);
    return ends.centre + direction * distance;
}

Vec3 spherePoint(const WireEndpoints& ends) {
    const float phi = nextUnit() * kTwoPi;
    const float z = 2.0f * nextUnit() - 1.0f;
    const float s = std::sqrt(1.0f - z * z);
    return ends.centre + Vec3(s * std::cos(phi), s * std::sin(phi), z) * ends.radius;
}

Vec3 segmentPoint(const WireEndpoints& ends) {
    const float x = nextUnit();
    // x = 1 yields centre and x = 0 yields secondPoint.
    return ends.centre * x + ends.secondPoint * (1.0f - x);
}

}  // namespace

void generateWireEndpoints(const WireEndpoints& ends, Vec3* points, uint32_t count) {
    if (ends.kind == kEndpointsCustom) {
        if (ends.custom) ends.custom(points, count, &ends);
        return;
    }
    // Seeding here makes the output independent of earlier draws; the custom kind returns above
    // and seeds nothing.
    setRandomSeed(uint32_t(ends.seed));
    for (uint32_t i = 0; i < count; ++i) {
        switch (ends.kind) {
            case kEndpointsBall: points[i] = ballPoint(ends); break;
            case kEndpointsSphere: points[i] = spherePoint(ends); break;
            case kEndpointsSegment: points[i] = segmentPoint(ends); break;
            // An unknown kind stops at the first point and leaves the array unwritten.
            default: return;
        }
    }
}
