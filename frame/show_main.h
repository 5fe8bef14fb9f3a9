// show_main.h: the show's main routine, its frame loop and the frame-loop services.
//
//   showMain(argc, argv)  banner, start-up, frame loop, shutdown; returns the exit code.
//   startUpShow(fullScreen), runFrame(), shutDownShow()  the three phases of showMain,
//       callable one by one (the capture program drives runFrame itself).
//   elapsedSeconds()      seconds since the window was created (performance counter),
//                         or the virtual clock when one is set.
//   setVirtualClock(s)    while s is not null, elapsedSeconds() reads *s instead of the
//                         counter (the capture program's repeatable clock).
//   pumpMessages(), keyPressed(vk), swapBuffers()  the message pump, the 256-entry key
//                         table of the latest pump (Windows virtual-key codes), presenting.
#pragma once
#include <cstdint>

constexpr double kShowLengthSeconds = 336.0;
constexpr int kVirtualKeyEscape = 27;

extern bool running;           // cleared by the end conditions and by the quit message
extern int syncPlaybackFlag;   // 1 once start-up is complete: the sync update runs
extern int64_t timeBaseFrequency;
extern int64_t timeBaseStart;

int showMain(int argc, char** argv);
void startUpShow(bool fullScreen);
void runFrame();
void shutDownShow();

double elapsedSeconds();
void setVirtualClock(const double* seconds);
void pumpMessages();
int keyPressed(int virtualKey);
void swapBuffers();
