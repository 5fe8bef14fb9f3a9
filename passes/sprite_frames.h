// sprite_frames.h: the walk-cycle frames of the silhouettes, decoded into textures once at
// start-up from the packed program data.
//
// Two sets of 8 frames, 64 texels wide: a horse 48 texels high (all 8 frames play) and a
// stag 56 texels high (7 frames play; the eighth is never shown). They are authored as
// text in resources/sprites/ and packed at build time (tools/generators/sprite_text.h): 32-bit words
// over 2 x 2 texel blocks, 32 blocks per block row, block rows from the top of the picture
// down; bits 4k .. 4k+3 are frame k's upper-left, upper-right, lower-left and lower-right
// texels.
//
//   createSpriteFrames()  the 16 textures (the 64 x 56 set first, then the 64 x 48 set) into
//       spriteFrames56 and spriteFrames48: GL_R8, 255 where a texel is set and 0 elsewhere,
//       nearest filtering, wrap left at the GL default. One byte image per frame is made
//       and freed around its upload.
//   decodeSpriteFrame(words, height, frame, texels)  frame `frame` of a packed set of the
//       given height into texels[64 * height], GL row order (the bottom row first): block
//       row r covers texture rows height-1-2r and height-2-2r.
#pragma once
#include <cstdint>

constexpr int kSpriteWidth = 64;
constexpr int kSpriteFramesPerSet = 8;
constexpr int kHorseHeight = 48;
constexpr int kStagHeight = 56;
constexpr int kHorseFramesPlayed = 8;
constexpr int kStagFramesPlayed = 7;

// Packed by the build from resources/sprites/walk48.txt and walk56.txt.
extern const uint32_t spriteWords48[kSpriteWidth / 2 * kHorseHeight / 2];
extern const uint32_t spriteWords56[kSpriteWidth / 2 * kStagHeight / 2];

extern uint32_t spriteFrames48[kSpriteFramesPerSet];
extern uint32_t spriteFrames56[kSpriteFramesPerSet];

void createSpriteFrames();
void decodeSpriteFrame(const uint32_t* words, int height, int frame, uint8_t* texels);
