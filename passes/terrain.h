// terrain.h: full-screen ray-marched backdrops drawn into the G-buffer.
//
//   drawTerrain(terrain)  draws one terrain into the bound G-buffer (depth test LEQUAL
//                         while it draws, LESS again afterwards).
#pragma once

struct Terrain;

void drawTerrain(Terrain* terrain);
