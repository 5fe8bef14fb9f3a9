/*
 * Decodes the packed walk-cycle words into byte images and uploads each frame as a texture.
 * createSpriteFrames runs createSet once per set. createSet reuses a single scratch image for all
 * eight frames of its set.
 */
#include "passes/sprite_frames.h"

#include "platform/gl.h"
#include "runtime/runtime.h"

uint32_t spriteFrames48[kSpriteFramesPerSet];
uint32_t spriteFrames56[kSpriteFramesPerSet];

namespace {

constexpr int kBlocksPerRow = kSpriteWidth / 2;
// GL_R8 reads 255 as 1.0 in the shader.
constexpr uint8_t kSet = 255;

void createSet(const uint32_t* words, int height, uint32_t* textures) {
    // One scratch image serves all eight frames of the set and is freed after the last upload.
    uint8_t* texels = static_cast<uint8_t*>(memAlloc(size_t(kSpriteWidth) * size_t(height)));
    glGenTextures(kSpriteFramesPerSet, textures);
    for (int frame = 0; frame < kSpriteFramesPerSet; ++frame) {
        decodeSpriteFrame(words, height, frame, texels);
        glBindTexture(GL_TEXTURE_2D, textures[frame]);
        // Rows are 64 bytes, a multiple of GL's default unpack alignment of 4, so no pixel-store
        // change is needed.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSpriteWidth, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    memFree(texels);
}

}  // namespace

void decodeSpriteFrame(const uint32_t* words, int height, int frame, uint8_t* texels) {
    // Worked case: height 48 gives 24 block rows. Block row 0 fills texture rows 47 and 46, the
    // top of the picture.
    for (int r = 0; r < height / 2; ++r) {
        uint8_t* upper = texels + size_t(height - 1 - 2 * r) * kSpriteWidth;
        uint8_t* lower = texels + size_t(height - 2 - 2 * r) * kSpriteWidth;
        for (int c = 0; c < kBlocksPerRow; ++c) {
            // The shift brings frame k's four bits down (frame 7 uses bits 28 to 31). Only the low
            // four bits are tested below.
            const uint32_t nibble = words[r * kBlocksPerRow + c] >> (4 * frame);
            upper[2 * c] = nibble & 1 ? kSet : 0;
            upper[2 * c + 1] = nibble & 2 ? kSet : 0;
            lower[2 * c] = nibble & 4 ? kSet : 0;
            lower[2 * c + 1] = nibble & 8 ? kSet : 0;
        }
    }
}

void createSpriteFrames() {
    // The stag set is made first, matching the order the header gives.
    createSet(spriteWords56, kStagHeight, spriteFrames56);
    createSet(spriteWords48, kHorseHeight, spriteFrames48);
}
