// platform.h: everything the show takes from the operating system, behind one interface.
//
// The show was written against a handful of OS services: a window with a GL context,
// a message pump, a console, a performance counter, one audio device and two file
// reads. This header is that list and nothing more; platform_sdl.cpp implements it
// over SDL2 (plus GLX/llvmpipe on Linux) with font_freetype.cpp, platform_win32.cpp over
// the Win32 API with font_gdi.cpp. The build picks one pair.
//
// Window and GL context
//   plat_open_window(w, h, fullScreen, title)  opens the show window with a double-
//       buffered RGBA8 / depth-24 surface and a GL context requested as 4.2
//       compatibility profile. Returns false (with plat_last_error()) when no window
//       or no context could be made; the caller decides what is fatal. A window that is
//       not full screen can be resized by the user where the platform's window system
//       lets it (SDL); the Windows window keeps the fixed captioned style.
//   plat_request_debug_context(on)  whether the next plat_open_window asks for a debug
//                               context (the driver then reports errors as it meets them).
//   plat_request_headless(on)   whether the next plat_open_window draws off screen: the
//                               same kind of context, with no window system needed (SDL's
//                               off-screen driver: EGL on a pbuffer of the window size; on
//                               Windows a window never shown, whose pixels are undefined).
//                               Nothing is seen and no input comes: read the pictures from
//                               a framebuffer object of your own.
//   plat_display_available()    whether a window system is there to open a window on.
//   plat_gl_proc(name)          the entry point the window system gives for name, or null.
//                               A non-null pointer does not prove the driver has the
//                               function (GLX hands out stubs): the window code judges each
//                               name by the context version and extension string.
//   plat_gl_library_proc(name) the function the system GL library itself exports under
//                               name (libGL.so.1, opengl32.dll), or null: the fallback for
//                               drivers that answer a failure value to plat_gl_proc.
//   plat_pump(&quit, keys)      drains pending events; sets keys[vk] = 1 for every
//                               key-down (Windows virtual-key numbering, Escape = 27),
//                               and keys[16] (VK_SHIFT) too when Shift was held for it;
//                               quit = true on window close / quit request.
//   plat_key_held(vk)           whether key vk (numbered as plat_pump reports it; 16 Shift,
//                               17 Ctrl) is down as the latest plat_pump left it; a window
//                               that loses the focus lets go of every key.
//   plat_mouse_motion(&dx, &dy, &wheel)  what the latest plat_pump drained of the mouse:
//                               its motion in pixels (right and down positive) while it is
//                               grabbed, else 0, and the wheel's notches (away from the
//                               user positive).
//   plat_grab_mouse(on)         grabs the mouse for looking around: the cursor hidden and
//                               held in the window, its motion reported relative, without
//                               stopping at the screen's edge; off gives the cursor back.
//   plat_show_cursor(on), plat_swap(), plat_close_window() (releases context first,
//                               then the window: the system_cleanup order).
//   plat_window_size(&w, &h)    the drawable size of the open window as it is, which may
//                               differ from the size asked for (a full-screen window takes
//                               the desktop's size on Linux; on Windows the size asked for
//                               when the display could switch to it, else the monitor's own,
//                               the window then covering the desktop); kept up to date by
//                               plat_pump when the window changes size.
//
// Console
//   plat_write_error(bytes, n)  raw bytes to standard error (no translation here).
//   plat_error_is_terminal()    true when standard error is a terminal (colours on).
//   plat_set_console_colour(attributes)  Windows console character attributes (blue 1,
//                               green 2, red 4, intensity 8; 7 is plain grey) for the text
//                               written to standard error from now on; the ANSI colour
//                               where the terminal takes escape sequences.
//   plat_message_box(caption, text)  modal notice; skipped when there is no display.
//   plat_exit(code)             ends the process at once, nothing released.
//
// Time
//   plat_counter(), plat_counter_frequency()  monotonic high-resolution clock.
//
// Audio: one IEEE-float stereo 44,100 Hz device playing one prepared buffer once.
//   plat_audio_open(&error)     opens the device (paused); false with the system's reason.
//   plat_audio_play(frames, n)  starts playing the caller's buffer; the buffer is not
//                               copied and must stay alive and unchanged until the device
//                               closes (with the window, or at exit).
//   plat_audio_position_samples(&samples)  frames played so far; false when unknown,
//                               and from then on for good once the device has failed
//                               (unplugged, a refused call), so the caller's clock can take over.
//   plat_audio_seek(frame)      playback goes on from that frame of the buffer (the
//                               position reads exactly `frame` at once).
//   plat_audio_pause(paused)    stops or resumes the device; while stopped the position
//                               stays where it stopped, and playing resumes from there.
//
// Memory
//   plat_advise_large_block(block, bytes)  a hint that a large heap block (the soundtrack)
//                               is written once and read whole: back it with huge pages where
//                               the OS offers them, so that first writes fault 2 MB at a time.
//
// Files
//   plat_executable_dir()       directory of the running executable, with a trailing '/'.
//   plat_read_file(path, buffer, capacity, &bytesRead)  reads up to capacity bytes. A
//                               relative path is taken from the current directory (SDL), or
//                               looked for as Windows' OpenFile does, without its length
//                               limit: the executable's folder, the current folder, the
//                               system folder, the Windows folder, the folders of PATH.
//                               Paths are UTF-8.
//   plat_opened_path()          the full name of the file the last successful
//                               plat_read_file opened (UTF-8).
//
// Font: glyph bitmaps for the text overlay (FreeType with the face found through
// fontconfig, or GDI).
//   plat_font_open(face, pixelHeight, weight)  opens `face` at the weight nearest to
//                               `weight` (OpenType scale: 100 thin, 200 extra light, 400
//                               regular, 700 bold), else DejaVu Sans (FreeType) or the thin
//                               face shipped beside the executable, fonts\DejaVuSans-
//                               ExtraLight.ttf, loaded for the process alone (GDI; family
//                               "DejaVu Sans Light"), at that weight; else the font mapper's
//                               choice. False when no font can be found.
//   plat_font_name(), plat_font_weight()  the family and the weight actually opened.
//   plat_font_glyph(code, &g)   1-bit bitmap (top row first, most significant bit leftmost)
//                               and the three ABC widths of byte `code` (Latin-1). The bits
//                               stay valid until the next call.
//
// Process
//   plat_command_line()         the command line as one text (arguments joined by
//                               blanks, those containing blanks quoted).
//   plat_set_truncating_conversions()  the x87 rounding-control step: a documented no-op
//                               on x86-64, where every float-to-int conversion already
//                               truncates (SSE cvtt* instructions).
#pragma once
#include <cstddef>
#include <cstdint>

bool plat_open_window(int width, int height, bool fullScreen, const char* title);
void plat_request_debug_context(bool on);
void plat_request_headless(bool on);
bool plat_display_available();
const char* plat_last_error();
void* plat_gl_proc(const char* name);
void* plat_gl_library_proc(const char* name);
void plat_pump(bool* quit, uint8_t keys[256]);
bool plat_key_held(int virtualKey);
void plat_mouse_motion(int* dx, int* dy, int* wheel);
void plat_grab_mouse(bool on);
void plat_show_cursor(bool visible);
void plat_swap();
void plat_close_window();
void plat_window_size(int* width, int* height);

void plat_write_error(const char* bytes, size_t count);
bool plat_error_is_terminal();
void plat_set_console_colour(int attributes);
void plat_message_box(const char* caption, const char* text);
[[noreturn]] void plat_exit(int code);

int64_t plat_counter();
int64_t plat_counter_frequency();

bool plat_audio_open(const char** error);
void plat_audio_play(const float* interleavedStereo, int64_t frames);
bool plat_audio_position_samples(int64_t* samples);
void plat_audio_seek(int64_t frame);
void plat_audio_pause(bool paused);

void plat_advise_large_block(void* block, size_t bytes);

const char* plat_executable_dir();
bool plat_read_file(const char* path, void* buffer, size_t capacity, size_t* bytesRead);
const char* plat_opened_path();

struct PlatGlyph {
    int width, rows, pitch;  // bitmap size in pixels and bytes per row
    int left, top;           // bitmap origin: pixels right of the pen, rows above the baseline
    int abcA, abcB, abcC;    // leading space, glyph width, trailing space; their sum is the advance
    const unsigned char* bits;
};
bool plat_font_open(const char* face, int pixelHeight, int weight);
const char* plat_font_name();
int plat_font_weight();
bool plat_font_glyph(unsigned char code, PlatGlyph* glyph);

const char* plat_command_line();
void plat_set_command_line(int argc, char** argv);
void plat_set_truncating_conversions();
