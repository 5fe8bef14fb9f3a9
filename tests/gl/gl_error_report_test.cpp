// The GL error report of `vesmarika-capture --gl-debug`: a debug context whose driver
// reports every GL error as one console line, counted.
#include "gpu/window.h"
#include "platform/gl.h"
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(GlErrorReportDeathTest, EveryErrorIsOneLineAndCounted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the report starts with its context
    EXPECT_EXIT(
        {
            reportGlErrors();
            initConsoleStreams();
            showWindow = createWindow(64, 36, windowedOrHeadless());
            glViewport(0, 0, -1, -1);      // a negative size
            glEnable(0x1234);              // not a capability
            glClear(GL_COLOR_BUFFER_BIT);  // fine
            printMessage("reported %d", glErrorsReported());
            std::fflush(nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "\r\nGL error: [^\r\n]+\r\nGL error: [^\r\n]+\r\nreported 2\r\n$");
}

}  // namespace
