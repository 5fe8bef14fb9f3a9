/*
 * Places the bomber scene's wire end points from the seeded program-wide generator and computes
 * each bomber's flight position. Both placement variants call placeSideSnapped and differ only in
 * the SideSnap record they pass. Reseeding on entry makes the points depend only on the set.
 * bomberPosition builds its turn matrix again on every call.
 */
#include "scenes/bomber_layout.h"

#include "passes/wires.h"
#include "runtime/runtime.h"

#include <cmath>

const Vec3 kBomberFormation[kBomberCount] = {
    Vec3(0.0f, 0.0f, 0.0f), Vec3(100.0f, 0.0f, 100.0f), Vec3(200.0f, 0.0f, 200.0f), Vec3(-150.0f, 0.0f, 100.0f)};

namespace {

// The two walls a variant snaps to, how much of the vertical spread it keeps, and
// whether it spends one more draw per point (which shifts every later point's draws).
struct SideSnap {
    float xPositive;
    float xNegative;
    float ySpread;
    bool discardsDraw;
};

constexpr SideSnap kVariantA = {271.0f, -90.0f, 0.3f, true};
constexpr SideSnap kVariantB = {250.0f, -250.0f, 0.4f, false};

// Maps nextRandom's 0..32767 onto 0..1, both ends included.
constexpr float kDrawToUnit = 3.05185094e-05f;  // 1 / 32767 in single precision
// Exponent 1/3 in single precision, passed to power to take a cube root.
constexpr double kCubeRoot = 0.333333343;

const Vec3 kLeaderStart(11156.0322f, 22705.4492f, 16371.9004f);
constexpr float kFormationScale = 37.19f;
constexpr double kFormationTurnDegrees = 99.669;
const Vec3 kFlightDirection(-1.0f, 0.0f, 0.0f);

float unitDraw() { return float(nextRandom()) * kDrawToUnit; }

void placeSideSnapped(Vec3* points, uint32_t count, const WireEndpoints* set, const SideSnap& snap) {
    setRandomSeed(uint32_t(set->seed));
    const Vec3& c = set->centre;
    const float radius = set->radius;
    for (uint32_t i = 0; i < count; ++i) {
        const float u1 = unitDraw();
        const float u2 = unitDraw();
        const float u3 = unitDraw();
        const Vec3 d(2.0f * u1 - 1.0f, 2.0f * u2 - 1.0f, 2.0f * u3 - 1.0f);
        const float u4 = float(nextRandom()) * radius * kDrawToUnit;
        // This draw comes after u4, so it only shifts the draws of the next point.
        if (snap.discardsDraw) nextRandom();
        const float r = radius * float(power(double(u4), kCubeRoot));
        const float k = r / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Only the sign of the unsnapped x chooses the wall; the offset itself is dropped.
        points[i] = Vec3(d.x * k + c.x >= 0.0f ? snap.xPositive : snap.xNegative, c.y + snap.ySpread * d.y * k,
                         c.z + d.z * k);
    }
}

}  // namespace

void placeSideSnappedA(Vec3* points, uint32_t count, const WireEndpoints* set) {
    placeSideSnapped(points, count, set, kVariantA);
}

void placeSideSnappedB(Vec3* points, uint32_t count, const WireEndpoints* set) {
    placeSideSnapped(points, count, set, kVariantB);
}

// index must lie in 0..kBomberCount-1. Example: formation offset (100, 0, 100) scales to (3719, 0,
// 3719) before the turn.
Vec3 bomberPosition(int index, float bombT) {
    Mat4 turn = kIdentity;
    rotateY(turn, float(degToRad(kFormationTurnDegrees)));
    const Vec3 offset = transformPoint(turn, kBomberFormation[index] * kFormationScale);
    return kLeaderStart + offset + kFlightDirection * bombT;
}
