#include "scenes/coast_scene.h"

#include "frame/window.h"
#include "passes/terrain.h"
#include "passes/textures.h"
#include "platform/gl.h"
#include "scenes/frame_state.h"
#include "sync/sync.h"

Scene coastScene;

namespace {

Terrain* coastTerrain;
float coastSunX;
float bumpSize;
float bumpiness;

enum CoastUniform { kUniformFov = 8, kUniformResolution = 9, kUniformBumpSize = 10, kUniformBumpiness = 11 };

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

    glUseProgram(coastTerrain->program.program);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, GLuint(tileTexture));
    glActiveTexture(GL_TEXTURE0);
    glUniform1f(kUniformFov, frameState.fov);
    const float resolution[4] = {float(windowWidth), float(windowHeight), 0.0f, 0.0f};
    glUniform4fv(kUniformResolution, 1, resolution);
    glUniform1f(kUniformBumpSize, bumpSize);
    glUniform1f(kUniformBumpiness, bumpiness);
}

}  // namespace

void initCoastScene() {
    coastTerrain = createTerrain("terrain_coast.glsl", kCoastTextures, 2, nullptr);
    generateTerrainTextures(coastTerrain);
    setWrap(&coastTerrain->textureTargets[0], 0, GL_MIRRORED_REPEAT);
    setWrap(&coastTerrain->textureTargets[1], 0, GL_REPEAT);
    bindSyncVariable("coast_sun_x", &coastSunX);
    bindSyncVariable("bump_sz", &bumpSize);
    bindSyncVariable("bump_h", &bumpiness);
    coastScene = Scene{sceneDoNothing, prepareCoast, sceneDoNothing, nullptr, 0, nullptr, 0, coastTerrain};
}
