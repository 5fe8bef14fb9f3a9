// One hidden-enough GL window per test process, opened through the show's own window code
// (off screen where there is no display).
#pragma once
#include "capture_stderr.h"
#include "gpu/window.h"
#include "platform/gl.h"
#include "runtime/console.h"
#include "view/render_size.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline void ensureGlContext(int width = 160, int height = 90) {
    if (showWindow.open) return;
    // Mesa's shader cache skips the compiler on a shader it has seen in an earlier run and
    // then reports no info log, so compiler warnings would be seen by the first run only.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    initConsoleStreams();
    showWindow = createWindow(width, height, windowedOrHeadless());
    // The passes size their pixels by the render size, which the frame targets set; a test
    // that draws a pass without them renders at the window's size.
    renderWidth = windowWidth;
    renderHeight = windowHeight;
}

// The console log of `work` (the show writes it to standard error).
template <typename F>
std::string captureConsole(F work) {
    return captureStandardError(work);
}

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
