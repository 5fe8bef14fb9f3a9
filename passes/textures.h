// textures.h: small textures made once at start-up instead of being stored.
//
//   bakeTexture(spec)     paints one texture: a render target of its format and
//                         size, a PP_VERT program from "common_functions.glsl" and its
//                         source, one full-screen quad (no clear), wrap GL_REPEAT. Returns the
//                         texture name, or -1 when the program did not link. Leaves the
//                         viewport at the texture's size and the window framebuffer bound.
//   createTileTexture()   bakes "tex_tiles.glsl" (256 x 256 RGBA16F) into `tileTexture`,
//                         which terrains bind on unit 1 as texTiles. A failed bake keeps the
//                         previous tile texture (or none).
//   createNoiseTexture()  256 x 256 RGBA32F of nextRandom() / 32767, continuing the shared
//                         generator from where start-up left it; GL_REPEAT, GL_NEAREST.
//                         Stored in frameState.noiseTexture.
//   Painting programs: "tex_tiles.glsl", "tex_circle.glsl" (hexagon sprite), "tex_dirt.glsl",
//   "tex_dirt2.glsl", "tex_dirt3.glsl" (dirt sprites); the lens textures bake the sprites.
#pragma once
#include "gpu/render_target.h"

struct TextureBakeSpec {
    TextureFormat format;
    const char* sourceName;
};

constexpr int kNoiseTextureSize = 256;

extern int tileTexture;  // -1 until a tile texture was baked

int bakeTexture(const TextureBakeSpec& spec);
void createTileTexture();
void createNoiseTexture();
