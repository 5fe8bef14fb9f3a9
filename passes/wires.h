// wires.h: hanging and floating wires. Each wire is a chain of points joined by springs;
// a compute program moves the points with Verlet steps under springs, drag, gravity and a
// per-scene force source, a second one turns every segment into a three-sided tube, and
// the tubes are drawn into the G-buffer like any other geometry. All simulation state
// lives in GPU storage buffers: after start-up nothing crosses back to the host.
//
// How a scene describes its wires: an array of groups (WireBundle). Wire k of a group runs
// from point k of its first end-point set (endsA) to point k of its second (endsB) and is
// cut into segments of `segmentLength`. An end-point set (WireEndpoints) is
//     kWireBall     points in a ball around `centre`, distance radius * cbrt(radius * u)
//     kWireSphere   points on the sphere of `radius` around `centre`
//     kWireSegment  points on the segment from `secondPoint` to `centre`
//     kWireCustom   a placement routine of the scene's own in `custom`, called as
//                   custom(points, count, set): it fills `count` points from the set's
//                   centre, radius and seed (the bomber passes placeSideSnapped, the
//                   volcanic scene placeRing) and must seed the random generator itself.
// Kinds 0 to 2 seed the program-wide generator (setRandomSeed) with `seed` before they
// draw, so the wires never depend on what ran before. For example:
//     const WireBundle groups[] = {
//         {{kWireCustom, {0, 250, 0}, {}, 400, 1337, placeRing},
//          {kWireCustom, {0, -220, 0}, {}, 100, 1336, placeRing}, 48, 5.0f},
//     };
//     WireEntry entry = createWireEntry({.bundles = groups,
//                                        .bundleCount = 1,
//                                        .simulation = {.forceSource = "wires_standard.glsl"},
//                                        .fogType = kWireFogVolcanic,
//                                        .iterations = 30,
//                                        .settleSteps = 16000,    // settle once at start-up
//                                        .settleStep = 0.05f});
//
// The API:
//   placeWireEnds(set, points, count)
//       fills `count` points from one end-point set (kinds above); count 0 only seeds.
//   wirePointCount(start, end, segmentLength)
//       ceil(|end - start| / segmentLength) + 1, and at least 2: a wire shorter than one
//       segment (or of zero length, or with a segment length that is not above 0) is its
//       two fixed ends joined by one spring.
//   layoutWirePoints(wire, positions, types)
//       writes the wire's points (xyz position, w rest length) and types (-1 fixed first
//       point, 0 free, 1 fixed last point): points 0..N-2 at start + j * step with
//       w = segmentLength, point N-1 at `end` with w the length of the last, shorter
//       segment. A free point's left spring rests at the w of its left neighbour, its right
//       spring at the w of its right neighbour.
//   createWireSet(bundles, bundleCount)
//       generates every group's ends (first set, then second), lays out the points wire
//       after wire and uploads the position, previous-position, type and centre buffers.
//       The position pair is registered as simulation state (simulation_state.h).
//       An empty set (no wires) is legal: it has no buffers, and simulating, generating
//       and drawing it do nothing.
//   createWireSimulation({.forceSource, .usesCentres, .sceneShapeSource})
//       builds the compute program: "common_hg_sdf.glsl", "common_noise.glsl", the
//       collision shape (sceneShapeSource, or "empty_sdf.glsl" when it is null: nothing
//       to collide with, as in every scene of the show), "common_simulate.glsl",
//       "common_uniforms.glsl", the force source ("wires_standard.glsl",
//       "wires_phone.glsl", "wires_center.glsl", "wires_center_hor.glsl"),
//       "wires_simulate.glsl". usesCentres binds the centre buffer (the two centre
//       sources need it). Only a simulation without a scene shape settles on the host. Its
//       smoothed step is registered as simulation state.
//   createWireRenderer(geometryBytes, radius, fogType)
//       builds the geometry and render programs and a zero-filled geometry buffer of
//       geometryBytes. Pass wireGeometryBytes(set): more is never written.
//   wireGeometryBytes(set)
//       the most the geometry program writes for the set: 18 vertices of 32 bytes a point.
//   simulateWires(simulation, set, dt, time, steps)
//       `steps` Verlet steps. dt <= 1e-6 does nothing at all. Otherwise the step length
//       follows dt smoothly (smoothedStep = 0.6 smoothedStep + 0.4 dt, each point moves
//       with h = 0.1 smoothedStep) and `time` drives the force source's wind. When every
//       wire of the set fits in one work group (512 points), many steps run in one
//       dispatch with the chain kept in shared memory; otherwise one dispatch per step.
//       Each dispatch is followed by a storage barrier and a swap of the position pair.
//       A call of kWireHostStepsFrom steps or more (the start-up settling: 16,000 and
//       56,000 steps) whose force source has a host twin reads the wires back once, steps
//       them on the host spread over the cores and uploads them again: on a software
//       driver that is many times faster than the dispatches. A frame's 20 or 30 steps
//       never leave the GPU. Many steps a dispatch and one dispatch a step give the
//       same bits; the host's run rounds like the GPU's (tests/gl/wires_test.cpp).
//   settleWiresInBackground(), finishWireSettling()  between the two, a settling run on
//       the host (above) is stepped on threads of its own while the caller goes on (the
//       start-up builds the other scenes meanwhile); the second waits for them and uploads
//       the settled wires. Nothing may step, draw or read a settling set in between.
//   warmUpWireSimulation(simulation, set)
//       one dispatch of the simulation program that moves and writes nothing, so the
//       software rasteriser compiles it at start-up rather than in the first frame with
//       a time step (simulateWires does nothing at all while dt is 0).
//   generateWireGeometry(renderer, set)
//       rebuilds the tubes from the current positions into the geometry buffer and makes
//       the writes visible to the vertex fetch.
//   drawWires(renderer, set)
//       draws the tubes into the bound G-buffer: normal, depth, and an albedo by fog type
//       (kWireFogBlack: light grey-green with zero occlusion, which the shading pass turns
//       black; kWireFogSky: pre-lit, the alley sky fading in with distance; kWireFogVolcanic:
//       pre-lit, a blue haze fading in with distance).
//   createWireEntry({.bundles, .bundleCount, .simulation, .fogType, .iterations, .radius,
//                    .settleSteps, .settleStep})
//       a scene's wires in one call: the set from the groups, the simulation, a renderer
//       sized by wireGeometryBytes(set) with the tube radius (kWireTubeRadius unless
//       given) and fog type, and the steps a frame; then, when settleSteps is above 0,
//       simulateWires(settleSteps steps of settleStep at time 0) lets them settle.
//
// Degenerate tubes: a segment of zero length or parallel to (1, 1, 1) has no frame from the
// usual cross product; the geometry program then takes another axis, so no NaN reaches
// the G-buffer. Everything here is main-thread only (the background settling's threads
// touch only their own copies of the wires), with the show's GL context current;
// all objects are created at start-up and live to the end.
#pragma once
#include "gpu/program.h"
#include "view/math.h"

#include <cstdint>

enum WireEndpointKind : int32_t { kWireBall = 0, kWireSphere = 1, kWireSegment = 2, kWireCustom = 3 };

enum WireFogType : int32_t { kWireFogBlack = 0, kWireFogSky = 1, kWireFogVolcanic = 2 };

struct WireEndpoints;
using WirePlacement = void (*)(Vec3* points, uint32_t count, const WireEndpoints* set);

// A distribution of wire ends.
struct WireEndpoints {
    int32_t kind;            // WireEndpointKind
    Vec3 centre;             // ball or sphere centre; first end of a segment
    Vec3 secondPoint;        // second end of a segment (kWireSegment only)
    float radius;            // ball or sphere radius
    int32_t seed;            // of the program-wide random generator
    WirePlacement custom;    // kWireCustom only
};

// A group of wires: wire k joins endsA's point k to endsB's point k.
struct WireBundle {
    WireEndpoints endsA;
    WireEndpoints endsB;
    uint32_t wireCount;
    float segmentLength;
};

struct Wire {
    Vec3 start;
    Vec3 end;
    Vec3 centre;  // what the centre force sources push away from; (0, 0, 0) for every wire built here
    float segmentLength;
};

struct WireSet {
    Wire* wires;  // in creation order
    uint32_t wireCount;
    uint32_t pointCount;
    uint32_t positionBuffer;  // vec4 a point: xyz position, w rest length
    uint32_t previousBuffer;  // vec4 a point: the previous step's positions
    uint32_t typeBuffer;      // int a point: -1 first (fixed), 0 free, 1 last (fixed)
    uint32_t centreBuffer;    // vec4 a point: the wire's centre, w 0
    // The work groups of the simulation: (first point, point count) each, at most 512
    // points. When they hold whole wires several steps can run in one dispatch.
    uint32_t chunkBuffer;
    uint32_t chunkCount;
    bool chunksHoldWholeWires;
};

struct WireForceModel;

// What a simulation is built from; the collision shape is left out (null) by every scene.
struct WireSimulationSpec {
    const char* forceSource;
    bool usesCentres = false;
    const char* sceneShapeSource = nullptr;
};

struct WireSimulation {
    ShaderProgram program;
    bool usesCentres;
    const char* forceSourceName;
    float smoothedStep;        // starts at 0
    int32_t stepsPerDispatch;  // upper bound of steps in one dispatch; 1 forces one dispatch a step
    // The force source's host twin (passes/wire_host_steps.h), which works the long
    // settling runs; null keeps every step on the GPU.
    const WireForceModel* hostModel;
};

struct WireRenderer {
    ShaderProgram renderProgram;
    ShaderProgram geometryProgram;
    uint32_t geometryBuffer;
    uint32_t geometryBytes;
    uint32_t vertexArray;
    float radius;     // tube radius
    int32_t fogType;  // WireFogType
};

// A scene's wires as the frame composition steps and draws them.
struct WireEntry {
    WireSet* wireSet;
    WireSimulation* simulation;
    WireRenderer* renderer;
    int32_t iterations;  // simulation steps per frame
};

constexpr float kWireTubeRadius = 2.0f;  // every scene's tubes

// What createWireEntry builds a scene's wires from.
struct WireEntrySpec {
    const WireBundle* bundles;
    uint32_t bundleCount;
    WireSimulationSpec simulation;
    int32_t fogType;     // WireFogType
    int32_t iterations;  // simulation steps per frame
    float radius = kWireTubeRadius;
    int32_t settleSteps = 0;  // 0: the wires start unsettled
    float settleStep = 0.0f;  // seconds a settling step
};

constexpr uint32_t kWireGroupSize = 512;
constexpr int32_t kWireHostStepsFrom = 1000;  // a call with this many steps settles on the host
constexpr uint32_t kWireVerticesPerPoint = 18;
constexpr uint32_t kWireVertexBytes = 32;  // position vec4, normal vec4

void placeWireEnds(const WireEndpoints* set, Vec3* points, uint32_t count);
uint32_t wirePointCount(const Vec3& start, const Vec3& end, float segmentLength);
void layoutWirePoints(const Wire& wire, float (*positions)[4], int32_t* types);
WireSet* createWireSet(const WireBundle* bundles, uint32_t bundleCount);
WireSimulation* createWireSimulation(const WireSimulationSpec& spec);
WireRenderer* createWireRenderer(uint32_t geometryBytes, float radius, int32_t fogType);
void settleWiresInBackground();
void finishWireSettling();
uint32_t wireGeometryBytes(const WireSet* set);
void simulateWires(WireSimulation* simulation, WireSet* set, float dt, float time, int32_t steps);
void warmUpWireSimulation(const WireSimulation* simulation, const WireSet* set);
void generateWireGeometry(const WireRenderer* renderer, const WireSet* set);
void drawWires(const WireRenderer* renderer, const WireSet* set);
WireEntry createWireEntry(const WireEntrySpec& spec);
