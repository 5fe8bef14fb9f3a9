// wire_endpoints.h: random point distributions for the ends of wires and for particle
// clouds, drawn from the program-wide generator (frame/runtime.h).
//
// Each distribution seeds the generator itself before drawing, so what it makes does not
// depend on who drew numbers before it. Every r below is nextRandom() / 32767 (0..1),
// drawn in the order given.
//
//   generateWireEndpoints(ends, points, count)  fills points[0..count-1]:
//       ball     per point x, y, z = 2r - 1, then r4; the point lies along (x, y, z) at
//                distance radius * cbrt(radius * r4) from centre (the radius enters twice,
//                so a ball of radius 200 reaches out to about 1170).
//       sphere   phi = 2 pi r1, z = 2 r2 - 1, s = sqrt(1 - z^2):
//                centre + radius * (s cos phi, s sin phi, z).
//       segment  x = r: centre * x + secondPoint * (1 - x).
//       custom   ends.custom(points, count, &ends) fills the array; nothing is seeded.
//       Another kind fills nothing.
#pragma once
#include "scenes/math.h"

#include <cstdint>

enum WireEndpointsKind : int32_t {
    kEndpointsBall = 0,
    kEndpointsSphere = 1,
    kEndpointsSegment = 2,
    kEndpointsCustom = 3,
};

struct WireEndpoints;
using CustomEndpoints = void (*)(Vec3* points, uint32_t count, const WireEndpoints* ends);

struct WireEndpoints {
    int32_t kind;        // WireEndpointsKind
    Vec3 centre;         // ball or sphere centre; first end of a segment
    Vec3 secondPoint;    // second end of a segment
    float radius;        // ball or sphere radius
    int32_t seed;        // seed of the program-wide generator
    CustomEndpoints custom;
};

void generateWireEndpoints(const WireEndpoints& ends, Vec3* points, uint32_t count);
