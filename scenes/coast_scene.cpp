// The coast, the scene that opens and closes the show: a ray-marched coastline with water
// under a turning sun.
//
// initCoastScene builds the coast terrain and bakes its two textures (the height field,
// mirrored-repeat; the bump pattern, repeat), binds coast_sun_x, bump_sz and bump_h, and
// fills coastScene: a prepare callback and the terrain. The prepare callback fixes fov 45,
// near 40, far 1000000 (the cam_fov track has no effect here), turns the sun to
// normalize(coast_sun_x, 1.5, 0.7) and sets the terrain program's uniforms.
#include "passes/terrain.h"
#include "platform/gl.h"
#include "scenes/scene.h"
#include "sync/sync.h"
#include "view/frame_state.h"

Scene coastScene;

namespace {

Terrain* coastTerrain;
float coastSunX;
float bumpSize;
float bumpiness;

enum CoastUniform { kUniformBumpSize = 10, kUniformBumpiness = 11 };

const TerrainTextureSpec kCoastTextures[] = {
    {"terrain_coast_height.glsl", {GL_RGBA16F, GL_RGBA, GL_FLOAT, 1024, 1024}, 1024, 1024},
    {"terrain_textura.glsl", {GL_RGBA16F, GL_RGBA, GL_FLOAT, 512, 512}, 512, 512},
};

void prepareCoast() {
    frameState.fov = 45.0f;
    frameState.farPlane = 1000000.0f;
    frameState.nearPlane = 40.0f;
    frameState.sunDirection = Vec3(coastSunX, 1.5f, 0.7f);
    normalize(frameState.sunDirection);

    useTerrainProgram(coastTerrain);
    glUniform1f(kUniformBumpSize, bumpSize);
    glUniform1f(kUniformBumpiness, bumpiness);
}

}  // namespace

void initCoastScene() {
    coastTerrain = createTerrain({.mainSource = "terrain_coast.glsl", .textures = kCoastTextures, .textureCount = 2});
    generateTerrainTextures(coastTerrain);
    setWrap(&coastTerrain->textureTargets[0], 0, GL_MIRRORED_REPEAT);
    setWrap(&coastTerrain->textureTargets[1], 0, GL_REPEAT);
    const SyncBinding bindings[] = {
        {"coast_sun_x", &coastSunX, 0},
        {"bump_sz", &bumpSize, 0},
        {"bump_h", &bumpiness, 0},
    };
    bindSyncVariables(bindings);
    coastScene = Scene{.prepareCallback = prepareCoast, .terrain = coastTerrain};
}
