// window_rgb.h: what the window shows, for the tests that hold it against a reference.
//
//   readWindowRgb(width, height)  the window's back buffer (width x height) as 8-bit RGB,
//                                 top row first, as a PNG or PPM file stores it.
#pragma once
#include "platform/gl.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint8_t> readWindowRgb(int width, int height) {
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 3), topDown(bottomUp.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(topDown.data() + size_t(y) * rowBytes, bottomUp.data() + size_t(height - 1 - y) * rowBytes, rowBytes);
    return topDown;
}
