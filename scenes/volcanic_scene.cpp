// The volcanic scene: a silo sunk into a block of rock, seen from its round chamber, where
// 48 wires hang from a ring under the chamber's roof down to a smaller ring over its floor.
// The sun falls through the shaft into the haze; silo_door slides the roof over the shaft
// (-1 shut, open from about -0.25), and the same value gates the post chain's streaks and
// the ship scene's flock.
//
// initVolcanicScene builds the wires and lets them settle (16000 steps of 0.05 s), builds
// the terrain and bakes its relief texture, binds silo_door and fills volcanicScene: a
// prepare callback, the wire entry and the terrain. The prepare callback projects from 1 to
// 100000, turns the sun to normalize(0.088, 1.5, 0.2) (nearly overhead, down the shaft) and
// sets the terrain program's uniforms, the door among them.
#include "scenes/volcanic_scene.h"

#include "passes/terrain.h"
#include "platform/gl.h"
#include "post/post_variables.h"
#include "runtime/runtime.h"
#include "scenes/scene.h"
#include "sync/sync.h"
#include "view/frame_state.h"

#include <cmath>

Scene volcanicScene;

namespace {

Terrain* volcanicTerrain;
WireEntry volcanicWires;

enum VolcanicUniform { kUniformDoor = 2 };

constexpr float kRandomUnit = 3.05185094e-05f;  // 1 / 32767: a draw as 0..1
constexpr uint32_t kRingSeed = 5;
constexpr float kRingSpread = 160.0f;  // how far beyond the set's radius a point may lie
constexpr float kRingHeight = 10.0f;
constexpr float kRingTurn = 6.28f;

// From the roof ring (radius 400, just under the chamber's roof at 250) down to the floor
// ring (radius 100, just over the dome), in segments of 5.
const WireBundle kWireGroups[] = {
    {{kWireCustom, Vec3(0.0f, 250.0f, 0.0f), Vec3(), 400.0f, 1337, placeRing},
     {kWireCustom, Vec3(0.0f, -220.0f, 0.0f), Vec3(), 100.0f, 1336, placeRing}, 48, 5.0f},
};
constexpr int32_t kStepsPerFrame = 30;
constexpr int32_t kSettleSteps = 16000;
constexpr float kSettleStep = 0.05f;

const TerrainTextureSpec kVolcanicTextures[] = {
    {"terrain_volcanic_height.glsl", {GL_RGBA16F, GL_RGBA, GL_FLOAT, 1024, 1024}, 1024, 1024},
};

void prepareVolcanic() {
    frameState.farPlane = 100000.0f;
    frameState.nearPlane = 1.0f;
    frameState.sunDirection = Vec3(0.088f, 1.5f, 0.2f);
    normalize(frameState.sunDirection);

    bindTerrainProgram(volcanicTerrain);
    glUniform1f(kUniformDoor, postVariables.siloDoor);
}

}  // namespace

void placeRing(Vec3* points, uint32_t count, const WireEndpoints* set) {
    setRandomSeed(kRingSeed);
    for (uint32_t i = 0; i < count; ++i) {
        const float spread = float(nextRandom()) * kRandomUnit;
        const float angle = float(nextRandom()) * kRandomUnit * kRingTurn;
        const float height = float(nextRandom()) * kRandomUnit;
        const float distance = spread * kRingSpread + set->radius;
        points[i] = Vec3(set->centre.x + std::cos(angle) * distance, set->centre.y + height * kRingHeight,
                         set->centre.z + std::sin(angle) * distance);
    }
}

void initVolcanicScene() {
    volcanicWires = createWireEntry({.bundles = kWireGroups,
                                     .bundleCount = 1,
                                     .simulation = {.forceSource = "wires_standard.glsl"},
                                     .fogType = kWireFogVolcanic,
                                     .iterations = kStepsPerFrame,
                                     .settleSteps = kSettleSteps,
                                     .settleStep = kSettleStep});

    volcanicTerrain = createTerrain({.mainSource = "terrain_volcanic.glsl", .textures = kVolcanicTextures, .textureCount = 1});
    generateTerrainTextures(volcanicTerrain);

    volcanicScene = Scene{.prepareCallback = prepareVolcanic, .wires = &volcanicWires, .wireCount = 1,
                          .terrain = volcanicTerrain};
    const SyncBinding bindings[] = {{"silo_door", &postVariables.siloDoor, 0}};
    bindSyncVariables(bindings);
}
