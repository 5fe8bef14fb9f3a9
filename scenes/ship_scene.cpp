#include "scenes/ship_scene.h"

#include "frame/window.h"
#include "gpu/program.h"
#include "passes/sdf_object.h"
#include "passes/terrain.h"
#include "platform/gl.h"
#include "scenes/frame_state.h"
#include "sync/sync.h"

Scene shipScene;

namespace {

SdfObject shipObject;
Terrain* shipTerrain;

// Where the ship's box sits with every track at 0, and its size: the shape is some seven
// units long in its own space, and uScale blows that up to tens of thousands of world units.
const Vec3 kShipBase(57851.2148f, 18595.0371f, 6611.56104f);
const Vec3 kShipHalfExtent(32892.5547f, 14710.7422f, 28429.75f);
const float kShipBaseHeading = 102.122002f;  // degrees about y, added to ship_rot_y
const float kShipScale = 3801.6521f;

enum ShipTerrainUniform { kUniformFov = 8, kUniformResolution = 9 };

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

    glUseProgram(shipTerrain->program.program);
    glUniform1f(kUniformFov, frameState.fov);
    const float resolution[4] = {float(windowWidth), float(windowHeight), 0.0f, 0.0f};
    glUniform4fv(kUniformResolution, 1, resolution);

    SdfInstance& ship = shipObject.instances[0];
    ship.position = kShipBase + placement.offset;
    ship.scale = kShipHalfExtent;
    ship.rotationDegrees = placement.rotation + Vec3(0.0f, kShipBaseHeading, 0.0f);
    glUseProgram(shipObject.program->program);
    glUniform1f(kSdfScale, kShipScale);
    glUniform1f(kSdfOptimize, 0.0f);
}

}  // namespace

void initShipScene() {
    createSdfObject(&shipObject, 1, "mothership_sdf.glsl", 150, 0.9f, "bounded_sdf_render_ship.glsl");
    addInstance(&shipObject, makeSdfInstance(Vec3(320.0f, 1200.0f, 160.0f), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    shipTerrain = createTerrain("terrain_zoft_main.glsl", nullptr, 0, nullptr);
    generateTerrainTextures(shipTerrain);
    shipScene = Scene{sceneDoNothing, prepareShip, sceneDoNothing, nullptr, 0, &shipObject, 1, shipTerrain};
    const struct {
        const char* track;
        float* variable;
    } bindings[] = {
        {"coast_sun_x", &placement.sunX},      {"ship_off", &placement.offset.x},
        {"ship_off_y", &placement.offset.y},   {"ship_off_z", &placement.offset.z},
        {"ship_rot_x", &placement.rotation.x}, {"ship_rot_y", &placement.rotation.y},
        {"ship_rot_z", &placement.rotation.z},
    };
    for (const auto& b : bindings) bindSyncVariable(b.track, b.variable);
}
