// window.h: the show window, its GL context and the GL entry-point table.
//
//   windowWidth, windowHeight  the window's drawable size as the platform reports it: the
//                       size asked for in a window or off screen, the desktop's in full
//                       screen (the final pass fits the picture into it, its aspect kept).
//   windowFramebuffer  the framebuffer the final pass presents into: 0, the window's own;
//                       a test may name one of its own, windowWidth x windowHeight, instead.
//   createWindow(w, h, mode)  opens the window (kFullScreen: the desktop at its own size;
//       kWindowed: w x h, centred; kHeadless: the same context drawing off screen, no
//       display needed) and a GL context requested as 4.2 compatibility profile; ends the
//       show through fatalError("Couldn't create
//       context.") when there is no context, or when the driver cannot compile GLSL 4.50,
//       printing the platform's reason on the line before. Prints the missing-entry-point
//       count (when above 0) and the four driver strings.
//   windowedOrHeadless()  kWindowed where a window system is there, else kHeadless.
//   reportGlErrors()    before createWindow: the context is a debug context, and every
//                       error the driver reports from then on is printed as one line
//                       "GL error: MESSAGE (id N)" and counted. Not for the show itself,
//                       which installs no debug callback; the capture's --gl-debug.
//   glErrorsReported()  how many errors were printed so far.
//   updateWindowSize()  reads the window's size again (after a pump: the window may have
//                       been resized).
//   loadGlFunctions()   resolves the 59 table names (platform/gl.h) in order, after the
//                       few later names the show calls beside them; returns how
//                       many stayed unresolved.
//   getGlProc(name)     one entry point by name; null when the driver lacks it. A table
//                       name is judged by the context version and extension string too.
//   system_cleanup()    prints "system_cleanup", releases the context and the window.
#pragma once

extern int windowWidth;
extern int windowHeight;
extern unsigned windowFramebuffer;

enum WindowMode { kWindowed, kFullScreen, kHeadless };

struct WindowRecord {
    bool fullScreen;
    bool open;
};
extern WindowRecord showWindow;

WindowRecord createWindow(int width, int height, WindowMode mode);
WindowMode windowedOrHeadless();
void reportGlErrors();
int glErrorsReported();
void updateWindowSize();
int loadGlFunctions();
void* getGlProc(const char* name);
void system_cleanup();
