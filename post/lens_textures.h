// lens_textures.h: the two full-screen lens textures, painted once at start-up with point
// sprites: a soft lens overlay of large hexagons (it modulates the flares) and a
// dirty-lens texture of small smudges (it tints the bloom).
//
//   createLensTextures()  creates both targets (window size), builds the sprite and copy
//                         programs, bakes the hexagon and the three dirt sprites and
//                         generates the four point sets, each from its own seed of the
//                         shared random generator (start-up, right after createBloom).
//   resizeLensTextures()  both targets again at the render size, unpainted: paint them
//                         again after the bloom has its new size.
//   paintLensTextures()   paints both textures; the overlay is blurred by the bloom blur
//                         with one level and three passes, then copied into its target.
//                         Needs the bloom. Ends with the window framebuffer and viewport.
//   lensOverlayTexture(), dirtyLensTexture()  the painted textures.
#pragma once
#include <cstdint>

void createLensTextures();
void resizeLensTextures();
void paintLensTextures();
uint32_t lensOverlayTexture();
uint32_t dirtyLensTexture();
