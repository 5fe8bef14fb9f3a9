// show_main.h: the show's main routine, its frame loop and the frame-loop services.
//
//   showMain(argc, argv)  banner, start-up, frame loop, shutdown; returns the exit code.
//   startUpProgram(width, height, mode), runFrame(), shutDownProgram()  the three phases of
//       showMain, callable one by one. startUpProgram is the whole program's start-up
//       (banner, window, song, sync, then the show's own initShow and the warm-up, then
//       playback); shutDownProgram closes the sync device and the window. The show itself
//       always starts 1280 x 720 full screen (kFullScreen, gpu/window.h); the capture
//       program starts kWindowed at its own size and drives the frames.
//   renderFrame()         one frame without presenting it: reads the two clocks once, end
//                         check, message pump, sync update (music clock), scene and post
//                         chain (real time). runFrame() = renderFrame + swap.
//   elapsedSeconds()      the real-time clock: seconds since the window was created
//                         (performance counter), or the virtual clock when one is set.
//   musicSeconds()        the music clock: the audio device's playback position
//                         (songPositionSeconds), or the virtual clock when one is set.
//   setVirtualClock(s), virtualClock()  while s is not null, both clocks read *s instead of
//                         the counter and the audio device, and start-up seeds the random
//                         generator with 0: the capture program's repeatable clock. Set it
//                         before start-up.
//   pumpMessages(), keyPressed(vk), swapBuffers()  the message pump, the 256-entry key
//                         table of the latest pump (Windows virtual-key codes), presenting.
#pragma once
#include "gpu/window.h"

#include <cstdint>

constexpr double kShowLengthSeconds = 336.0;
constexpr int kVirtualKeyEscape = 27;

extern bool frameLoopRunning;  // cleared by the end conditions and by the quit message
extern int64_t timeBaseFrequency;
extern int64_t timeBaseStart;

int showMain(int argc, char** argv);
constexpr int kShowWidth = 1280;
constexpr int kShowHeight = 720;

void startUpProgram(int width, int height, WindowMode mode);
void renderFrame();
void runFrame();
void shutDownProgram();

double elapsedSeconds();
double musicSeconds();
void setVirtualClock(const double* seconds);
const double* virtualClock();
void pumpMessages();
int keyPressed(int virtualKey);
void swapBuffers();
