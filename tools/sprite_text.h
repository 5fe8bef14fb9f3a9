// sprite_text.h: the authoring text of a set of sprite frames and its packed form.
//
// Text: lines starting with ';' are comments, blank lines are skipped. The first line is
// "sprite W H N" (width, height, frame count); then N frames, each a line "frame K" with
// K = 0, 1, ... in order, followed by H rows of exactly W characters, '#' for a set texel
// and '.' for a clear one, the top row of the picture first.
//
// Packed form: 32-bit words over 2 x 2 texel blocks, ceil(W/2) blocks per block row,
// block rows from the top of the picture down. Bits 4k .. 4k+3 of a word belong to frame k
// (at most 8 frames): 4k+0 the block's upper-left texel, 4k+1 upper-right, 4k+2 lower-left,
// 4k+3 lower-right. Texels beyond an odd width or height are clear.
//
//   parseSpriteText(text, fileName, &set, &error)  the frames of the text, or false with
//       error = "<fileName>:<line>: <what is wrong>" for the first bad line.
//   packSpriteSet(set)   the packed words, ceil(W/2) * ceil(H/2) of them.
//   spriteSetSource(name, words)  a C++ definition "extern const uint32_t name[n] = {...};".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxPackedFrames = 8;

struct SpriteSet {
    int width = 0;
    int height = 0;
    int frameCount = 0;
    std::vector<uint8_t> texels;  // 1 set, 0 clear; frame after frame, top row first
};

bool parseSpriteText(const std::string& text, const std::string& fileName, SpriteSet* set, std::string* error);
std::vector<uint32_t> packSpriteSet(const SpriteSet& set);
std::string spriteSetSource(const std::string& name, const std::vector<uint32_t>& words);
