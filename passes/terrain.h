// terrain.h: full-screen ray-marched backdrops drawn into the G-buffer.
//
// A terrain is one fragment program that marches a ray per pixel from the camera, shades
// what it hits (or the sky) completely by itself and writes the finished colour with the
// emission flag set, so the shading pass passes it through, plus its own depth (1.0 for
// the sky). It may first bake a few textures (height fields, detail patterns) once at
// start-up; generated texture j is bound to unit j while the terrain draws.
//
//   createTerrain({.mainSource, .textures, .textureCount, .silhouettes})
//       a new terrain: one render target per generated texture (its one format at targetWidth x
//       targetHeight, no multisampling, no mipmaps) and its programs built. Without
//       textures and silhouettes only the main source is named; when silhouettes are
//       given their program is rebuilt with the terrain's.
//   buildTerrainPrograms(terrain)
//       (re)builds the generating programs ("common_functions.glsl", "common_noise.glsl",
//       the texture source; a previous one is deleted first), then the main program
//       ("common_uniforms.glsl", "common_functions.glsl", "common_noise.glsl",
//       "common_hg_sdf.glsl", the main source), then the silhouette program.
//   generateTerrainTextures(terrain)
//       renders every generated texture once at its own target size (iResolution =
//       (width, height, 0, 0)); leaves the default framebuffer bound.
//   drawTerrain(terrain)
//       draws into the G-buffer with depth test LEQUAL (so sky pixels at depth 1.0 still
//       fill the cleared background), then sets GL_LESS again. A terrain whose main
//       program did not build draws nothing.
//   terrainTexture(terrain, j)   the texture of generated texture j.
//
// The main program stays reachable (terrain->program) so a scene's prepare callback can
// set its uniforms and bind extra textures on units the generated textures leave free.
#pragma once
#include "gpu/program.h"
#include "gpu/render_target.h"

#include <cstdint>

struct SilhouetteRenderer;

// One generated texture: its painting program and its target.
struct TerrainTextureSpec {
    const char* sourceName;
    TextureFormat format;
    int32_t targetWidth;
    int32_t targetHeight;
};

// What createTerrain builds a terrain from.
struct TerrainSpec {
    const char* mainSource;
    const TerrainTextureSpec* textures = nullptr;  // generated texture j is bound to unit j
    uint32_t textureCount = 0;
    SilhouetteRenderer* silhouettes = nullptr;
};

struct Terrain {
    ShaderProgram program;
    SilhouetteRenderer* silhouettes;
    const char* mainSourceName;
    const char** textureSources;
    uint32_t textureCount;
    RenderTarget* textureTargets;
    ShaderProgram* texturePrograms;
};

Terrain* createTerrain(const TerrainSpec& spec);
void buildTerrainPrograms(Terrain* terrain);
void generateTerrainTextures(Terrain* terrain);
void drawTerrain(Terrain* terrain);
uint32_t terrainTexture(const Terrain* terrain, uint32_t index);
