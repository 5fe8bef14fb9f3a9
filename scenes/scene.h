// scene.h: the record each scene module fills once at start-up.
//
// The composition draws the scene that scene_idx picks: prepareCallback first (projection
// values, sun, uniforms), then the G-buffer: drawCallback, the terrain, the wires, the SDF
// objects; then forwardCallback into the forward target. A callback a module does not need
// is `sceneDoNothing`; a null slot is skipped.
#pragma once
#include <cstdint>

struct WireSet;
struct WireSimulation;
struct WireRenderer;
struct SdfObject;
struct Terrain;

using SceneCallback = void (*)();

struct WireEntry {
    WireSet* wireSet;
    WireSimulation* simulation;
    WireRenderer* renderer;
    int32_t iterations;  // simulation steps per frame
};

struct Scene {
    SceneCallback drawCallback;
    SceneCallback prepareCallback;
    SceneCallback forwardCallback;
    WireEntry* wires;
    uint32_t wireCount;
    SdfObject* objects;  // held by value
    uint32_t objectCount;
    Terrain* terrain;
};

void sceneDoNothing();
