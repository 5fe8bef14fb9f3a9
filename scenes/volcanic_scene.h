// volcanic_scene.h: what the volcanic scene offers beyond its registry row (volcanicScene,
// initVolcanicScene): its own wire-end placement.
//
//   placeRing(points, count, set)
//       the kWireCustom placement of the volcanic wires: seeds the program-wide random
//       generator with 5 (the set's own seed is not used, so both rings of a group get the
//       same draws: wire k joins the two rings at one angle) and places each point at a
//       random angle, at a horizontal distance set->radius + 0..160 from set->centre and
//       0..10 above it (three draws a point: distance, angle, height).
#pragma once
#include "passes/wires.h"

void placeRing(Vec3* points, uint32_t count, const WireEndpoints* set);
