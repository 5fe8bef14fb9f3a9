// wire_host_steps.h: the wires' Verlet steps worked on the host, for the long settling
// runs at start-up (tens of thousands of steps), where one GPU dispatch after another costs
// more than the arithmetic itself on a software driver.
//
// The arithmetic is that of "wires_simulate.glsl" with the force sources that have a host
// twin here: springs to both neighbours (resting at the w of the neighbour), drag, gravity
// and a wind that is constant over one call (its time does not advance within a call),
// with the shader's operations in the shader's order, so a step rounds like the GPU's to
// within a few ulps. Over thousands of steps any last-bit difference grows (far from the
// origin a step moves a point by a few ulps), and the host run stays as close to the GPU
// run as the GPU run stays to itself started one ulp away (tests/gl/wires_test.cpp).
// Wires are independent, so the set is cut at wire boundaries into one run per core and the
// runs are stepped side by side without ever waiting for each other.
//
//   findWireForceModel(sourceName)
//       the host twin of a force source ("wires_standard.glsl", "wires_phone.glsl"); null
//       for a source without one (the centre sources), which stays on the GPU.
//   stepWiresOnHost(model, positions, previous, types, pointCount, h, time, steps)
//       `steps` steps with step length h at wire time `time`, in place: positions (xyz, w
//       rest length) end as the newest, previous as the ones before; types as in the
//       type buffer (only type 0 points move).
#pragma once
#include <cstdint>

struct WireForceModel {
    const char* sourceName;
    float springK;          // spring constant of point 0 ...
    float springKPerIndex;  // ... falling by this much a point index, over
    int32_t springPeriod;   // ... a period of this many indices
    float dragK;
    float mass;
    float timeScale;         // the wind's time is the wire time times this
    float windDirection[3];  // wind = direction * (amplitude * sin(2 * 3.14 * t) + offset)
    float windAmplitude;
    float windOffset;
};

const WireForceModel* findWireForceModel(const char* sourceName);
void stepWiresOnHost(const WireForceModel* model, float (*positions)[4], float (*previous)[4], const int32_t* types,
                     uint32_t pointCount, float h, float time, int32_t steps);
