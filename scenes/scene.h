// scene.h: the record each scene module fills once at start-up, and what the scene
// modules share.
//
// The composition draws the scene that scene_idx picks: prepareCallback first (projection
// values, sun, uniforms), then the simulations (the wires' steps, then simulateCallback),
// then the G-buffer: drawCallback, the terrain, the wires, the SDF objects; then
// forwardCallback into the forward target. The simulations also run without the rest
// when the show's history is stepped without drawing (show.h), so simulateCallback is the
// only place a scene moves what it simulates, with frameState's showDelta and showTime,
// and it reads no value that its prepare callback sets. Every member has a default (the
// callbacks `sceneDoNothing`, the content null and its counts 0), so a scene is written
// with designated initialisers naming only what it has:
//     coastScene = Scene{.prepareCallback = prepareCoast, .terrain = coastTerrain};
// A null callback slot is skipped.
//
// What a prepare callback may write: frameState's projection values (fov, nearPlane,
// farPlane), its sunDirection and its camera (a scene whose content the tracks' camera
// cannot see puts its own in frameState.camera; view/camera.h states which camera wins),
// and the uniforms of its own programs. A scene that looks through a key of the camera
// table itself names it in ownCameraKey, so the director never writes a view into it.
// The composition restores the whole frameState
// after the frame, so all of that but the uniforms lasts for the frame only. It writes no
// track-bound value (showVariables, postVariables): the sync update rewrites those only
// before the next frame, so a change would leak into whatever is drawn after the scene.
//
//   sceneDoNothing()             the shared callback of a scene that has nothing to do there.
//   bindTerrainProgram(terrain)  makes the terrain's program current and binds the tile
//                                texture to unit 1 (unit 0 stays the active one): all a
//                                structure terrain's prepare callback needs (its program
//                                reads the field of view and the size from Common).
//   useTerrainProgram(terrain)   what a landscape scene's prepare callback does after it has
//                                set frameState.fov: bindTerrainProgram, then uFOV
//                                (location 8) = frameState.fov and iResolution (9) =
//                                (render width, render height, 0, 0), which its program
//                                must declare. The scene then sets its own uniforms.
#pragma once
#include <cstdint>

struct WireEntry;
struct SdfObject;
struct Terrain;

using SceneCallback = void (*)();

void sceneDoNothing();

struct Scene {
    SceneCallback drawCallback = sceneDoNothing;
    SceneCallback prepareCallback = sceneDoNothing;
    SceneCallback forwardCallback = sceneDoNothing;
    WireEntry* wires = nullptr;
    uint32_t wireCount = 0;
    SdfObject* objects = nullptr;  // held by value
    uint32_t objectCount = 0;
    Terrain* terrain = nullptr;
    SceneCallback simulateCallback = sceneDoNothing;  // steps what the scene simulates besides its wires
    int ownCameraKey = -1;  // the camera table key its prepare callback may look through; -1 none
};

// Uniform locations every terrain program shares.
enum TerrainSceneUniform { kTerrainFov = 8, kTerrainResolution = 9 };
constexpr int kTerrainTileTextureUnit = 1;

void bindTerrainProgram(const Terrain* terrain);
void useTerrainProgram(const Terrain* terrain);
