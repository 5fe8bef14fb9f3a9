// host.h: one run of the show for a program: start-up with a clock source, one frame at a
// time, shutdown. The show, the capture, the director and the timing tools are thin mains
// over these calls; what differs between them is the window and where the clocks come from.
//
//   HostSetup             the window (size and mode) and the clock source. With a null
//                         `virtualClock` the show's own clocks run: the music clock is the
//                         audio device's playback position (songPositionSeconds), real time
//                         the performance counter since the window opened. Otherwise both
//                         read *virtualClock (the capture's frame time, the director's
//                         transport), and the random generator starts from seed 0, so a run
//                         repeats exactly. With `frameSize` the render size follows those
//                         settings (host/frame_size.h: fixed, or chosen to hold the frame
//                         rate, measured from one presentFrame to the next); without, it
//                         stays the size asked for (the capture: exactly what it is told).
//   startUpHost(setup)    the whole start-up: banner, window, song, sync, the show's
//                         initShow and warm-up, the first render size, then playback. The
//                         show itself asks for 1280 x 720 full screen (kShowWidth,
//                         kShowHeight, kFullScreen), which takes the desktop at its size.
//   renderFrame()         one frame without presenting it: reads the two clocks once, end
//                         check, message pump, the window's size (a resized window: the
//                         picture is fitted into its new size, and with `frameSize` the
//                         render size follows it), sync update (music clock), scene and
//                         post chain (real time).
//   presentFrame()        shows the frame rendered (buffer swap).
//   hostRunning()         true until the show's end (kShowLengthSeconds of real time),
//                         Escape or the window's close was seen by a frame.
//   shutDownHost()        closes the sync device and the window.
//   elapsedSeconds()      the real-time clock: seconds since the window was created, or
//                         the virtual clock.
//   musicSeconds()        the music clock: the audio device's position, or the virtual clock.
//   keyPressed(vk)        the 256-entry key table of the latest pump (Windows virtual-key
//                         codes).
//
// Main thread only: the GL context is current on the thread that started the host.
#pragma once
#include "gpu/window.h"
#include "host/show_settings.h"

constexpr double kShowLengthSeconds = 336.0;
constexpr int kVirtualKeyEscape = 27;
constexpr int kShowWidth = 1280;
constexpr int kShowHeight = 720;

struct HostSetup {
    int width = kShowWidth;  // the window's size asked for, and the first render size
    int height = kShowHeight;
    WindowMode mode = kFullScreen;
    const double* virtualClock = nullptr;  // null: the audio device and the performance counter
    const ShowSettings* frameSize = nullptr;  // null: the render size stays width x height
};

void startUpHost(const HostSetup& setup);
void renderFrame();
void presentFrame();
bool hostRunning();
void shutDownHost();

double elapsedSeconds();
double musicSeconds();
int keyPressed(int virtualKey);
