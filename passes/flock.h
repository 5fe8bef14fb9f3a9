// flock.h: a swarm of points that drift along a curl-noise field and steer by alignment,
// cohesion and separation, simulated on the GPU and drawn as points into the G-buffer.
//
// The swarm is one buffer of vec4 positions (xyz; w unused), advanced in place by a
// compute program and read as the vertex buffer when drawn. The simulation runs in one
// work group of 512 invocations that keeps every particle in shared memory, so a flock
// holds at most kMaxFlockCount particles; neighbours are looked for among the first 128.
//
//   createFlock(count, centre)  a new flock of min(count, kMaxFlockCount) particles: its
//       vertex array (attribute 0 = 4 floats from the buffer), the buffer filled by
//       resetFlockPositions, both programs built; the buffer is registered as simulation
//       state (simulation_state.h).
//   resetFlockPositions(flock)  the initial cloud, uploaded GL_STATIC_DRAW: particles in
//       chunks of 32; chunk k is a ball of wire ends (wires.h) at centre + (0, 0, 320 k) of
//       radius 200 / (1 + 0.01 k^2) with seed 9898 + 32 k (placeWireEnds), so a string of shrinking balls
//       along +z. The host copy is freed before it returns.
//   buildFlockPrograms(flock)   (re)builds the simulation program ("common_noise.glsl",
//       "flock_simulate.glsl") and the render program ("common_uniforms.glsl",
//       "common_functions.glsl", "flock_render.glsl"); previous ones are deleted first.
//   simulateFlock(flock, dt, R, allK, cohK, sepK)  one step: every particle moves by
//       60 dt (allK * alignment + cohK * cohesion + sepK * separation), each a unit
//       direction over its neighbours within R (a particle without neighbours heads along
//       (-1, 0.12, 0)); ends with a shader-storage barrier. dt 0 leaves the flock still.
//   drawFlock(flock)  GL_POINTS into the bound G-buffer, 1 +- 0.3 pixels a point, albedo the
//       fogged sky colour and material 0 so the shading pass lights them. Needs the Common
//       block uploaded (binding 10).
//
// Main thread only, with the show's GL context current. Nothing is allocated per step.
#pragma once
#include "gpu/program.h"
#include "view/math.h"

#include <cstdint>

constexpr uint32_t kMaxFlockCount = 512;

// Uniform locations of "flock_simulate.glsl".
enum FlockUniform {
    kFlockRadius = 100,
    kFlockAlignment = 101,
    kFlockCohesion = 102,
    kFlockSeparation = 103,
    kFlockSize = 104,
    kFlockStep = 105,
};

struct Flock {
    ShaderProgram simulateProgram;
    ShaderProgram renderProgram;
    uint32_t vertexArray;
    uint32_t positions;  // vec4 per particle: vertex buffer and storage buffer 0
    uint32_t count;
    Vec3 centre;  // where the initial cloud starts
};

Flock* createFlock(uint32_t count, const Vec3& centre);
void resetFlockPositions(Flock* flock);
void buildFlockPrograms(Flock* flock);
void simulateFlock(Flock* flock, float dt, float radius, float alignmentWeight, float cohesionWeight,
                   float separationWeight);
void drawFlock(const Flock* flock);
