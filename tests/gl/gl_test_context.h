// One hidden-enough GL window per test process, opened through the show's own window code.
#pragma once
#include "frame/console.h"
#include "frame/window.h"
#include "platform/gl.h"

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
    showWindow = createWindow(width, height, false);
}

// Runs `work` with standard error sent to a temporary file and returns what it printed.
template <typename F>
std::string captureConsole(F work) {
    std::fflush(stderr);
    char path[] = "/tmp/vesmarika_gl_console_XXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(2);
    dup2(fd, 2);
    work();
    dup2(saved, 2);
    close(saved);
    std::string out;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
    close(fd);
    unlink(path);
    return out;
}

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
