// show_settings.h: how the show is shown, from its environment (the show takes no options).
//
// Without any of these the show opens full screen and picks the render size that holds
// 30 frames a second (a machine that holds it at 1280 x 720 shows 1280 x 720 or more):
//   VESMARIKA_WINDOW  "fullscreen" (the desktop at its own size) or "windowed"
//   VESMARIKA_SIZE    "WxH": the windowed window's size (1 to 8192 each; default 1280x720)
//   VESMARIKA_RENDER  "auto": the size that holds the frame rate, from kMinAutoRows rows up
//                     to the picture's size in the window (a smaller picture: its own size); "WxH": that render size, fixed;
//                     a scale such as "0.5": that share of the picture's size in the
//                     window, fixed (0.05 to 4)
//   VESMARIKA_FPS     the frame rate "auto" holds (1 to 240; default 30)
// A value that cannot be read prints one line naming the variable, the value and the
// default that stands instead.
//
//   readShowSettings(lookup)  the settings from lookup(name) (getenv; null: unset).
//   parseRenderSetting(text, &s), parseFramesPerSecond(text, &s)  one value of
//                     VESMARIKA_RENDER or VESMARIKA_FPS (the director's --render and --fps)
//                     into s; false, s untouched, when it cannot be read.
//   renderSizeFor(settings, picture)  the fixed render size for a picture rectangle of the
//                     window (the whole rectangle for "auto", its starting bound).
//   autoSizeSettings(settings, picture)  the adaptive controller's budget and bounds.
//   kShowSettingsHelp  the lines above, for --help texts and the README.
#pragma once
#include "gpu/window.h"
#include "view/adaptive_size.h"
#include "view/render_size.h"

constexpr int kMinAutoRows = 108;  // 192 x 108
constexpr double kDefaultFramesPerSecond = 30;

enum RenderChoice { kRenderAuto, kRenderFixedSize, kRenderScale };

struct ShowSettings {
    WindowMode mode = kFullScreen;
    int windowWidth = 1280;
    int windowHeight = 720;
    RenderChoice render = kRenderAuto;
    int renderWidth = 0;  // kRenderFixedSize
    int renderHeight = 0;
    double scale = 1;  // kRenderScale
    double framesPerSecond = kDefaultFramesPerSecond;
};

extern const char* const kShowSettingsHelp;

ShowSettings readShowSettings(const char* (*lookup)(const char* name));
bool parseRenderSetting(const char* text, ShowSettings* s);
bool parseFramesPerSecond(const char* text, ShowSettings* s);
void renderSizeFor(const ShowSettings& settings, const PictureRect& picture, int* width, int* height);
AdaptiveSizeSettings autoSizeSettings(const ShowSettings& settings, const PictureRect& picture);
