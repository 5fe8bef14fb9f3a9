// The fatal path of the window: without a context the show names the platform's reason on
// the line before its fatal message, and ends with exit code 1.
#include "gpu/window.h"
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WindowDeathTest, NoContextPrintsThePlatformsReasonFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, no window of another test
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            initConsoleStreams();
            createWindow(64, 36, kWindowed);
        },
        ::testing::ExitedWithCode(1), "^no display\r\nCouldn't create context\\.\r\n$");
}

// A window system that cannot be reached (here: a display no server serves) is tried for
// a few seconds, then named as SDL reports it; never mistaken for no display.
TEST(WindowDeathTest, AnUnreachableWindowSystemIsRetriedAndNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":4093", 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            initConsoleStreams();
            createWindow(64, 36, kWindowed);
        },
        ::testing::ExitedWithCode(1), "^[^\r\n]*not available\r\nCouldn't create context\\.\r\n$");
}

}  // namespace
