/*
 * Creates, builds, bakes and draws full-screen terrains. createTerrain allocates one source name,
 * render target and program record per generated texture, then calls buildTerrainPrograms.
 * generateTerrainTextures paints each target once. drawTerrain binds those textures to units 0
 * upward and draws the main program over the G-buffer. The terrain keeps a pointer to its
 * silhouette renderer, so its own rebuild also rebuilds that renderer's program.
 */
#include "passes/terrain.h"

#include "gpu/program.h"
#include "passes/mesh.h"
#include "passes/silhouettes.h"
#include "platform/gl.h"
#include "runtime/runtime.h"
#include "view/camera.h"
#include "view/frame_state.h"

Terrain* createTerrain(const TerrainSpec& spec) {
    const TerrainTextureSpec* specs = spec.textures;
    const uint32_t count = spec.textureCount;
    Terrain* terrain = static_cast<Terrain*>(memAllocZeroed(1, sizeof(Terrain)));
    // The renderer is held by pointer, not copied.
    terrain->silhouettes = spec.silhouettes;
    terrain->mainSourceName = spec.mainSource;
    terrain->textureCount = count;
    terrain->textureSources = static_cast<const char**>(memAllocZeroed(count, sizeof(const char*)));
    terrain->textureTargets = static_cast<RenderTarget*>(memAllocZeroed(count, sizeof(RenderTarget)));
    terrain->texturePrograms = static_cast<ShaderProgram*>(memAllocZeroed(count, sizeof(ShaderProgram)));
    for (uint32_t i = 0; i < count; ++i) {
        terrain->textureSources[i] = specs[i].sourceName;
        createRenderTarget(&terrain->textureTargets[i],
                           {.width = specs[i].targetWidth, .height = specs[i].targetHeight, .formats = &specs[i].format});
    }
    buildTerrainPrograms(terrain);
    return terrain;
}

void buildTerrainPrograms(Terrain* terrain) {
    for (uint32_t i = 0; i < terrain->textureCount; ++i) {
        ShaderProgram* program = &terrain->texturePrograms[i];
        // A program name of 0 means the record was never built. Otherwise the old program is
        // deleted before its record is reset.
        if (program->program != 0) destroyProgram(program);
        *program = ShaderProgram{};
        buildEmbeddedProgram(program, {"common_functions.glsl", "common_noise.glsl", terrain->textureSources[i]});
    }
    buildEmbeddedProgram(&terrain->program, {"common_uniforms.glsl", "common_functions.glsl", "common_noise.glsl",
                                             "common_hg_sdf.glsl", terrain->mainSourceName});
    if (terrain->silhouettes) buildSilhouetteProgram(terrain->silhouettes);
}

void generateTerrainTextures(Terrain* terrain) {
    for (uint32_t i = 0; i < terrain->textureCount; ++i) {
        const RenderTarget* target = &terrain->textureTargets[i];
        // The viewport is set per target because each generated texture has its own size.
        setViewport(target);
        bindRenderTarget(target, GL_FRAMEBUFFER);
        // Each target is cleared before the full-screen quad paints it.
        glClear(GL_COLOR_BUFFER_BIT);
        const ShaderProgram* program = &terrain->texturePrograms[i];
        useProgram(program);
        const float resolution[4] = {float(target->width), float(target->height), 0.0f, 0.0f};
        // iResolution is looked up by name in each generating program.
        glUniform4fv(glGetUniformLocation(program->program, "iResolution"), 1, resolution);
        drawMesh(frameState.quadMesh, GL_TRIANGLES);
    }
    // The default framebuffer is bound again, but the viewport stays at the last target's size.
    unbindRenderTarget();
}

void drawTerrain(Terrain* terrain) {
    // A program that failed to build would leave the fixed-function pipeline (or the last
    // program used) drawing a full-screen quad over the picture.
    if (!terrain->program.linked) return;
    glDepthFunc(GL_LEQUAL);
    bindRenderTarget(frameState.gbufferTarget, GL_FRAMEBUFFER);
    setViewport(frameState.gbufferTarget);
    useProgram(&terrain->program);
    // Texture j goes on unit j, so a scene binding extra textures must use units from textureCount
    // upward.
    for (uint32_t j = 0; j < terrain->textureCount; ++j) {
        glActiveTexture(GL_TEXTURE0 + j);
        glBindTexture(GL_TEXTURE_2D, terrainTexture(terrain, j));
    }
    // Unit 0 is made active again so later binds land where callers expect.
    glActiveTexture(GL_TEXTURE0);
    bindCommon();
    drawMesh(frameState.quadMesh, GL_TRIANGLES);
    unbindCommon();
    // GL_LESS is set on the way out, whatever the depth function was before the call.
    glDepthFunc(GL_LESS);
}

// Each generated texture is attachment 0 of its own target.
uint32_t terrainTexture(const Terrain* terrain, uint32_t index) { return texture(&terrain->textureTargets[index], 0); }
