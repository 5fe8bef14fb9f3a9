// The ship scene: the fractal ship hanging huge over the zoft landscape, dark animals
// walking on a ridge in the distance and, while silo_door is exactly 0, a flock of points
// flying over the land.
//
// initShipScene builds the ship object (one placement; 150 march steps, step scale 0.9, the
// ship render source), the silhouette renderer standing on "terrain_zoft_heightmap.glsl"
// and the landscape terrain carrying it, fills shipScene, binds coast_sun_x and the six
// ship placement tracks, and creates the flock of 512 points. The prepare callback sets
// near 10, far 8000000, the sun normalize(coast_sun_x, 1.5, 0.7), the terrain's uniforms,
// places the ship from its tracks (ship_off_y is 999999 while the ship is out of sight)
// and gives the ship program uScale 3801.6521 and uOptimize 0 (the ship is lit and fogged
// by its own program). The simulate callback steps the flock, the draw callback draws it;
// the forward callback draws the silhouettes.
#include "passes/flock.h"
#include "gpu/program.h"
#include "passes/sdf_object.h"
#include "passes/silhouettes.h"
#include "passes/sprite_frames.h"
#include "passes/terrain.h"
#include "platform/gl.h"
#include "post/post_variables.h"
#include "scenes/scene.h"
#include "scenes/ship_uniforms.h"
#include "sync/sync.h"
#include "view/frame_state.h"

Scene shipScene;

namespace {

SdfObject shipObject;
Terrain* shipTerrain;
Flock* shipFlock;

// Where the ship's box sits with every track at 0, and its size: the shape is some seven
// units long in its own space, and uScale blows that up to tens of thousands of units.
const Vec3 kShipBase(57851.2148f, 18595.0371f, 6611.56104f);
const Vec3 kShipHalfExtent(32892.5547f, 14710.7422f, 28429.75f);
const float kShipBaseHeading = 102.122002f;  // degrees about y, added to ship_rot_y
const float kShipShapeScale = 3801.6521f;  // uScale

// Billboards 2, 4, 5 (the 64 x 56 frames) and 8 (the 64 x 48 frames) walk.
const int32_t kShipSilhouetteSlots[kSilhouetteSlots] = {1, 1, 1, -1, 1, 1, -1, -1, 0, -1};

const Vec3 kFlockCentre(14691.9365f, 8000.0f, 3687.2f);
const uint32_t kFlockCount = 512;
const int kFlockStepsPerFrame = 10;
const struct {
    float radius, alignment, cohesion, separation;
} kFlockSteering = {500.0f, 0.3f, 0.41f, 0.39f};

struct ShipPlacement {
    float sunX;
    Vec3 offset;
    Vec3 rotation;  // degrees
} placement;

void prepareShip() {
    frameState.farPlane = 8000000.0f;
    frameState.nearPlane = 10.0f;
    frameState.sunDirection = Vec3(placement.sunX, 1.5f, 0.7f);
    normalize(frameState.sunDirection);
    useTerrainProgram(shipTerrain);

    SdfInstance& ship = shipObject.instances[0];
    ship.position = kShipBase + placement.offset;
    ship.scale = kShipHalfExtent;
    ship.rotationDegrees = placement.rotation + Vec3(0.0f, kShipBaseHeading, 0.0f);
    useProgram(shipObject.program);
    glUniform1f(kShipScale, kShipShapeScale);
    glUniform1f(kShipOptimize, 0.0f);
}

// The flock flies only while the silo door is shut exactly (0): it neither moves nor
// shows at any other value.
bool flockFlies() { return postVariables.siloDoor == 0.0f; }

void stepShipFlock() {
    if (!flockFlies()) return;
    for (int i = 0; i < kFlockStepsPerFrame; ++i)
        simulateFlock(shipFlock, frameState.showDelta, kFlockSteering.radius, kFlockSteering.alignment,
                      kFlockSteering.cohesion, kFlockSteering.separation);
}

void drawShipFlock() {
    if (flockFlies()) drawFlock(shipFlock);
}

void drawShipSilhouettes() { drawSilhouettes(shipTerrain->silhouettes, 0); }

}  // namespace

void initShipScene() {
    createSdfObject(&shipObject, 1, "mothership_sdf.glsl", 150, 0.9f, "bounded_sdf_render_ship.glsl");
    addInstance(&shipObject, makeSdfInstance(Vec3(320.0f, 1200.0f, 160.0f), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    SilhouetteRenderer* silhouettes =
        createSilhouettes("terrain_zoft_heightmap.glsl", spriteFrames48, spriteFrames56, kShipSilhouetteSlots);
    shipTerrain = createTerrain({.mainSource = "terrain_zoft_main.glsl", .silhouettes = silhouettes});
    generateTerrainTextures(shipTerrain);
    shipScene = Scene{.drawCallback = drawShipFlock,
                      .prepareCallback = prepareShip,
                      .forwardCallback = drawShipSilhouettes,
                      .objects = &shipObject,
                      .objectCount = 1,
                      .terrain = shipTerrain,
                      .simulateCallback = stepShipFlock};
    const SyncBinding bindings[] = {
        {"coast_sun_x", &placement.sunX, 0},      {"ship_off", &placement.offset.x, 0},
        {"ship_off_y", &placement.offset.y, 0},   {"ship_off_z", &placement.offset.z, 0},
        {"ship_rot_x", &placement.rotation.x, 0}, {"ship_rot_y", &placement.rotation.y, 0},
        {"ship_rot_z", &placement.rotation.z, 0},
    };
    bindSyncVariables(bindings);
    shipFlock = createFlock(kFlockCount, kFlockCentre);
}
