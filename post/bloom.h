// bloom.h: the bright pass and the bloom blur, steps 3 and 4 of the chain.
//
// The bright pass keys the shaded image's luminance (bl_lumi), keeps what exceeds bl_thr,
// compresses it into 0..1 with bl_off and writes brightTarget with its mipmaps. The blur
// makes `levelCount` blurred versions at sizes W / scale x H / scale (level 0, scale 1, at
// half size like level 1) by repeated separable Gaussian passes; the level scale is also
// the tap spacing exponent and the mip bias.
//
//   buildBrightPassProgram()   builds the bright-pass program (start-up, createPostPrograms).
//   brightPass()               shadingTarget colour -> brightTarget, then its mipmaps.
//   createBloom(levels, firstScale)  level i gets scale firstScale * 2^i (at most
//                              kMaxBloomLevels levels), its ping and pong targets; builds
//                              the blur program (start-up; the show asks for kBloomLevels
//                              and 1).
//   resizeBloom()              the levels' targets again at the render size (a new size).
//   kBloomLevels               the levels the show's chain makes, blurs and reads.
//   blurBloom(input, passes)   every level starts from `input`; each pass blurs every level
//                              horizontally then vertically. passes <= 0, or a blur program
//                              that did not build, leaves `input` as every level. Ends with
//                              the window framebuffer and viewport.
//   getBloomTextures(out, n)   the first n level results (n at most kMaxBloomLevels).
//   getLevelCount(), setLevelCount(n)  the levels the blur works on; n is kept within the
//                              levels createBloom made.
#pragma once
#include <cstdint>

constexpr int kMaxBloomLevels = 4;
constexpr int kBloomLevels = 3;

void buildBrightPassProgram();
void brightPass();
void createBloom(unsigned levelCount, int firstScale);
void resizeBloom();
void blurBloom(uint32_t inputTexture, int passes);
void getBloomTextures(uint32_t* textures, int n);
unsigned getLevelCount();
void setLevelCount(unsigned levelCount);
