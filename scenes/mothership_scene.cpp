#include "scenes/mothership_scene.h"

#include "gpu/program.h"
#include "passes/sdf_object.h"
#include "passes/terrain.h"
#include "platform/gl.h"
#include "scenes/frame_state.h"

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
    glUseProgram(mothershipObject.program->program);
    glUniform1f(kSdfScale, kMothershipScale);
    glUniform1f(kSdfOptimize, 1.0f);
}

}  // namespace

void initMothershipScene() {
    mothershipTerrain = createTerrain("terrain_mother_ship.glsl", nullptr, 0, nullptr);
    generateTerrainTextures(mothershipTerrain);
    createSdfObject(&mothershipObject, 3, "mothership_sdf.glsl", 150, 0.9f, "bounded_sdf_render_ship.glsl");
    addInstance(&mothershipObject,
                makeSdfInstance(Vec3(320.0f, 120.0f, 160.0f), Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));
    mothershipScene = Scene{sceneDoNothing, prepareMothership, sceneDoNothing, nullptr, 0, &mothershipObject, 1,
                            mothershipTerrain};
}
