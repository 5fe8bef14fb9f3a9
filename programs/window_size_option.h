// window_size_option.h: the --size WxH option the programs share.
//
//   parseWindowSize(text, &width, &height)  "WxH" with each side 1 to kMaxWindowSide and
//       nothing after it; false (the sizes untouched) for anything else.
#pragma once
#include <cstdio>

constexpr int kMaxWindowSide = 8192;
constexpr const char* kWindowSizeProblem = "not a size WxH (1 to 8192 each): ";

inline bool parseWindowSize(const char* text, int* width, int* height) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(text, "%dx%d%n", &w, &h, &used) != 2 || text[used] || w < 1 || h < 1 || w > kMaxWindowSide ||
        h > kMaxWindowSide)
        return false;
    *width = w;
    *height = h;
    return true;
}
