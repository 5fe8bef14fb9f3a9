// The mothership: the fractal ship against a dark night sky, seen from below and beside.
//
// initMothershipScene builds the sky-only terrain and the ship object (room for three
// placements, one used: a 640 x 240 x 320 box at the origin; 150 march steps, step scale
// 0.9, the ship render source) and fills mothershipScene. The prepare callback sets the
// sun to normalize(2.026, 0.507, 0), near 15.05, far 10000, and gives the ship program
// uScale 18 and uOptimize 1 (the shading pass lights the ship).
#include "passes/sdf_object.h"
#include "gpu/program.h"
#include "passes/terrain.h"
#include "platform/gl.h"
#include "scenes/scene.h"
#include "scenes/ship_uniforms.h"
#include "view/frame_state.h"

Scene mothershipScene;

namespace {

SdfObject mothershipObject;
Terrain* mothershipTerrain;

const float kMothershipScale = 18.0f;

void prepareMothership() {
    frameState.sunDirection = Vec3(2.026f, 0.507f, 0.0f);
    normalize(frameState.sunDirection);
    frameState.farPlane = 10000.0f;
    frameState.nearPlane = 15.05f;
    useProgram(mothershipObject.program);
    glUniform1f(kShipScale, kMothershipScale);
    glUniform1f(kShipOptimize, 1.0f);
}

}  // namespace

void initMothershipScene() {
    mothershipTerrain = createTerrain({.mainSource = "terrain_mother_ship.glsl"});
    generateTerrainTextures(mothershipTerrain);
    createSdfObject(&mothershipObject, 3, "mothership_sdf.glsl", 150, 0.9f, "bounded_sdf_render_ship.glsl");
    addInstance(&mothershipObject,
                makeSdfInstance(Vec3(320.0f, 120.0f, 160.0f), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    mothershipScene = Scene{.prepareCallback = prepareMothership,
                            .objects = &mothershipObject,
                            .objectCount = 1,
                            .terrain = mothershipTerrain};
}
