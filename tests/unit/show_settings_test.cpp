// The show's environment settings: each variable read, a bad value named on the console
// with the default standing, and the render size they give for a picture rectangle.
#include "capture_stderr.h"
#include "host/show_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Points at the environment of the case being run, which lookUp searches.
const char* const* g_environment = nullptr;  // NAME=VALUE entries, null-terminated

// An entry matches only when the whole name is followed by '=', so a name that is a prefix of a
// longer variable does not match. The result points into the entry just past '=', and null means
// the variable is not set.
const char* lookUp(const char* name) {
    for (const char* const* e = g_environment; *e; ++e) {
        const size_t n = std::strlen(name);
        if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    }
    return nullptr;
}

}  // namespace

// With nothing set, the show is fullscreen with a 1280 x 720 window, an auto render at the
// desktop's 1920 x 1080, and 30 frames a second. A scale of 0.5 gives 960 x 540. Each bad value
// prints one line and leaves its default in place.
TEST(ShowSettings, EnvironmentVariablesAndTheirDefaults) {
    const PictureRect desktop = {0, 0, 1920, 1080};
    const struct {
        // The unlisted entries are zero-initialised, so each list ends with the null that lookUp
        // stops at.
        const char* environment[5];
        WindowMode mode;
        int windowWidth, windowHeight;
        RenderChoice render;
        int renderWidth, renderHeight;  // for the 1920 x 1080 desktop
        double framesPerSecond;
        const char* message;
    } cases[] = {
        {{nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30, ""},
        {{"VESMARIKA_WINDOW=windowed", "VESMARIKA_SIZE=640x360", nullptr}, kWindowed, 640, 360, kRenderAuto, 1920, 1080, 30, ""},
        {{"VESMARIKA_RENDER=960x540", "VESMARIKA_FPS=60", nullptr}, kFullScreen, 1280, 720, kRenderFixedSize, 960, 540, 60, ""},
        {{"VESMARIKA_RENDER=0.5", nullptr}, kFullScreen, 1280, 720, kRenderScale, 960, 540, 30, ""},
        {{"VESMARIKA_RENDER=auto", "VESMARIKA_WINDOW=fullscreen", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30, ""},
        {{"VESMARIKA_WINDOW=big", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30,
         "VESMARIKA_WINDOW=big: not fullscreen or windowed; fullscreen stands"},
        {{"VESMARIKA_SIZE=1280x0", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30,
         "VESMARIKA_SIZE=1280x0: not a size WxH (1 to 8192 each); 1280x720 stands"},
        {{"VESMARIKA_RENDER=half", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30,
         "VESMARIKA_RENDER=half: not auto, a size WxH or a scale 0.05 to 4; auto stands"},
        {{"VESMARIKA_RENDER=9", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30,
         "VESMARIKA_RENDER=9: not auto, a size WxH or a scale 0.05 to 4; auto stands"},
        {{"VESMARIKA_FPS=0", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30,
         "VESMARIKA_FPS=0: not a frame rate 1 to 240; 30 stands"},
        {{"VESMARIKA_FPS=30fps", nullptr}, kFullScreen, 1280, 720, kRenderAuto, 1920, 1080, 30,
         "VESMARIKA_FPS=30fps: not a frame rate 1 to 240; 30 stands"},
    };
    for (const auto& c : cases) {
        g_environment = c.environment;
        ShowSettings s;
        // The settings read variables only through lookUp, and anything printed to standard error
        // is captured for the message check.
        const std::string printed = captureStandardError([&] { s = readShowSettings(lookUp); });
        SCOPED_TRACE(c.environment[0] ? c.environment[0] : "(none)");
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.windowWidth, c.windowWidth);
        EXPECT_EQ(s.windowHeight, c.windowHeight);
        EXPECT_EQ(s.render, c.render);
        EXPECT_EQ(s.framesPerSecond, c.framesPerSecond);
        int w = 0, h = 0;
        renderSizeFor(s, desktop, &w, &h);
        EXPECT_EQ(w, c.renderWidth);
        EXPECT_EQ(h, c.renderHeight);
        // A message ends with "\r\n", and a clean case prints nothing at all.
        if (*c.message) EXPECT_EQ(printed, std::string(c.message) + "\r\n");
        else EXPECT_EQ(printed, "");
    }
    // By default the budget is one frame at 30 per second, the floor is kMinAutoRows, and the
    // ceiling is the picture's height.
    const AdaptiveSizeSettings a = autoSizeSettings(ShowSettings{}, desktop);
    EXPECT_EQ(a.budgetSeconds, 1.0 / 30);
    EXPECT_EQ(a.minRows, kMinAutoRows);
    EXPECT_EQ(a.maxRows, 1080);
    // With a 90-row picture, both bounds become 90, so the size cannot adapt at all.
    const AdaptiveSizeSettings small = autoSizeSettings(ShowSettings{}, PictureRect{0, 0, 160, 90});
    EXPECT_EQ(small.minRows, 90);  // a picture under the floor is drawn at its own size
    EXPECT_EQ(small.maxRows, 90);
}
