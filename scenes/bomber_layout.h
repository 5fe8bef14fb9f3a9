// bomber_layout.h: where the bomber scene puts its wire ends and its four bombers.
//
// The telephone wires of the alley hang between its two sides, so every end point is
// snapped sideways onto one of two fixed x values (the walls), whatever the set's centre.
// Two variants, each a kWireCustom placement routine for the wire set (passes/wires.h):
//
//   placeSideSnappedA(points, count, set)  x = 271 or -90, y spread 0.3, and one extra
//                                          draw of the generator per point, discarded.
//   placeSideSnappedB(points, count, set)  x = 250 or -250, y spread 0.4.
//       Both seed the program-wide generator with set->seed, then for each point: three
//       draws give a direction d (each 2u - 1), a fourth the distance r = R cbrt(R u)
//       (R = set->radius; the radius enters twice); k = r / |d|; x is the positive value
//       when d.x k + centre.x >= 0, else the negative one; y = centre.y + spread d.y k;
//       z = centre.z + d.z k. count 0 only reseeds. The same set always gives the same
//       points.
//
//   bomberPosition(index, bombT)  where bomber `index` (0..3) flies: its formation offset
//       (kBomberFormation, scaled by 37.19 and turned 99.669 degrees about y) from the
//       leader's start (11156.0322, 22705.4492, 16371.9004), moved bombT units along -x.
//
// Pure functions of their arguments and the generator: no GL, usable from unit tests.
#pragma once
#include "view/math.h"

#include <cstdint>

struct WireEndpoints;

constexpr int kBomberCount = 4;
extern const Vec3 kBomberFormation[kBomberCount];

void placeSideSnappedA(Vec3* points, uint32_t count, const WireEndpoints* set);
void placeSideSnappedB(Vec3* points, uint32_t count, const WireEndpoints* set);
Vec3 bomberPosition(int index, float bombT);
