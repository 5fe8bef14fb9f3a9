// The fatal path of the window: without a context the fatal message (the message box's
// text) names the platform's reason and what to do, and the show ends with exit code 1.
#include "gpu/window.h"
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WindowDeathTest, NoContextNamesThePlatformsReasonAndWhatToDo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, no window of another test
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            initConsoleStreams();
            createWindow(64, 36, kWindowed);
        },
        ::testing::ExitedWithCode(1), "^Couldn't create context: no display\\.\r\n\r\nInstall [^\r\n]*\r\n$");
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
        ::testing::ExitedWithCode(1), "^Couldn't create context: [^\r\n]*not available\\.\r\n\r\nInstall [^\r\n]*\r\n$");
}

}  // namespace
