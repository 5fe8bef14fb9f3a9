#include "scenes/scene.h"

#include "gpu/program.h"
#include "passes/terrain.h"
#include "passes/textures.h"
#include "platform/gl.h"
#include "view/frame_state.h"
#include "view/render_size.h"

void sceneDoNothing() {}

void bindTerrainProgram(const Terrain* terrain) {
    useProgram(&terrain->program);
    glActiveTexture(GL_TEXTURE0 + kTerrainTileTextureUnit);
    // Before the tile texture is baked there is none to bind: -1 would name a texture
    // nobody made (which a compatibility context quietly creates, empty).
    glBindTexture(GL_TEXTURE_2D, tileTexture < 0 ? 0 : GLuint(tileTexture));
    glActiveTexture(GL_TEXTURE0);
}

void useTerrainProgram(const Terrain* terrain) {
    bindTerrainProgram(terrain);
    glUniform1f(kTerrainFov, frameState.fov);
    const float resolution[4] = {float(renderWidth), float(renderHeight), 0.0f, 0.0f};
    glUniform4fv(kTerrainResolution, 1, resolution);
}
