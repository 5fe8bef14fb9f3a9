/*
 * Turns the environment's text values into ShowSettings, and derives render sizes and adaptive
 * bounds from those settings and a picture rectangle. Each reader writes a setting only when its
 * value parses, so a rejected value leaves the default in place and prints one complaint naming
 * it.
 */
#include "host/show_settings.h"

#include "runtime/console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kShowSettingsHelp =
    "  VESMARIKA_WINDOW=fullscreen|windowed  full screen takes the desktop at its own size (default fullscreen)\n"
    "  VESMARIKA_SIZE=WxH                    the windowed window's size (default 1280x720)\n"
    "  VESMARIKA_RENDER=auto|WxH|SCALE       the render size: chosen to hold the frame rate (default), fixed,\n"
    "                                        or a share of the picture's size in the window (0.05 to 4)\n"
    "  VESMARIKA_FPS=N                       the frame rate auto holds (1 to 240, default 30)\n";

namespace {

constexpr int kMaxSide = 8192;

bool parseSize(const char* text, int* width, int* height) {
    int w = 0, h = 0, used = 0;
    // %n records where scanning stopped, so trailing text is rejected: "1280x720" passes, while
    // "1280x720p" and "0x720" fail.
    if (std::sscanf(text, "%dx%d%n", &w, &h, &used) != 2 || text[used] || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return false;
    *width = w;
    *height = h;
    return true;
}

bool parseNumber(const char* text, double low, double high, double* value) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The negated range test also rejects NaN, and an infinite value from strtod falls outside
    // every range used here.
    if (end == text || *end || !(v >= low && v <= high)) return false;
    *value = v;
    return true;
}

void complain(const char* name, const char* value, const char* wanted, const char* fallback) {
    printMessage("%s=%s: %s; %s stands", name, value, wanted, fallback);
}

}  // namespace

ShowSettings readShowSettings(const char* (*lookup)(const char* name)) {
    ShowSettings s;
    // An empty value is treated the same as an unset one.
    if (const char* v = lookup("VESMARIKA_WINDOW"); v && *v) {
        if (std::strcmp(v, "windowed") == 0) s.mode = kWindowed;
        else if (std::strcmp(v, "fullscreen") != 0) complain("VESMARIKA_WINDOW", v, "not fullscreen or windowed", "fullscreen");
    }
    if (const char* v = lookup("VESMARIKA_SIZE"); v && *v && !parseSize(v, &s.windowWidth, &s.windowHeight))
        complain("VESMARIKA_SIZE", v, "not a size WxH (1 to 8192 each)", "1280x720");
    if (const char* v = lookup("VESMARIKA_RENDER"); v && *v && !parseRenderSetting(v, &s))
        complain("VESMARIKA_RENDER", v, "not auto, a size WxH or a scale 0.05 to 4", "auto");
    if (const char* v = lookup("VESMARIKA_FPS"); v && *v && !parseFramesPerSecond(v, &s))
        complain("VESMARIKA_FPS", v, "not a frame rate 1 to 240", "30");
    return s;
}

bool parseRenderSetting(const char* text, ShowSettings* s) {
    // Works on a copy and writes back only on success. The forms are tried in order "auto", then
    // WxH, then a scale, so "2" is read as a scale of 2.
    ShowSettings parsed = *s;
    if (std::strcmp(text, "auto") == 0) parsed.render = kRenderAuto;
    else if (parseSize(text, &parsed.renderWidth, &parsed.renderHeight)) parsed.render = kRenderFixedSize;
    else if (parseNumber(text, 0.05, 4.0, &parsed.scale)) parsed.render = kRenderScale;
    else return false;
    *s = parsed;
    return true;
}

bool parseFramesPerSecond(const char* text, ShowSettings* s) { return parseNumber(text, 1, 240, &s->framesPerSecond); }

void renderSizeFor(const ShowSettings& s, const PictureRect& picture, int* width, int* height) {
    if (s.render == kRenderFixedSize) {
        *width = s.renderWidth;
        *height = s.renderHeight;
        return;
    }
    // Auto uses the whole picture, and a 1920 x 1080 picture at scale 0.5 gives 960 x 540.
    const double scale = s.render == kRenderScale ? s.scale : 1.0;
    *width = int(std::lround(picture.width * scale));
    *height = int(std::lround(picture.height * scale));
    // A result below 1 is raised to 1: 0.05 of an 8-row picture rounds 0.4 to 0, which is stored
    // as 1.
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

AdaptiveSizeSettings autoSizeSettings(const ShowSettings& s, const PictureRect& picture) {
    // Never more rows than the picture shows: a picture smaller than the floor is drawn at
    // its own size.
    const int most = picture.height > 1 ? picture.height : 1;
    // A 1080-row picture at 30 frames a second gives a budget of 1/30 s and rows from 108 to 1080;
    // a 90-row picture gives 90 to 90.
    return {1.0 / s.framesPerSecond, most < kMinAutoRows ? most : kMinAutoRows, most};
}
