// SDL2 backend of the platform layer (see platform.h for the contract).
#include "platform/platform.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct PlatWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0;
    int height = 0;
};
PlatWindow g_window;
bool g_debugContext = false;
bool g_headless = false;
std::string g_lastError;
std::string g_commandLine;
std::string g_openedPath;

struct PlatAudio {
    SDL_AudioDeviceID device = 0;
    const float* samples = nullptr;  // interleaved stereo, owned by the caller
    int64_t frames = 0;
    std::atomic<int64_t> consumed{0};      // frames handed to the device so far
    std::atomic<int64_t> consumedAt{0};    // performance counter at the last callback
    int64_t callbackFrames = 0;
    bool paused = false;
};
PlatAudio g_audio;

constexpr int kSampleRate = 44100;
constexpr int kVirtualKeyShift = 16;

// The input plat_pump keeps besides the key-downs it hands over.
uint8_t g_held[256];  // keys down now
struct MouseMotion {
    int dx, dy, wheel;
};
MouseMotion g_mouse;  // what the latest pump drained

// SDL keycodes to Windows virtual-key codes, for the keys a demo viewer may press.
int virtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return 27;
        case SDLK_RETURN: return 13;
        case SDLK_SPACE: return 32;
        case SDLK_TAB: return 9;
        case SDLK_BACKSPACE: return 8;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL: case SDLK_RCTRL: return 17;
        case SDLK_EQUALS: return 0xBB;        // VK_OEM_PLUS, the key of '=' and '+'
        case SDLK_MINUS: return 0xBD;         // VK_OEM_MINUS
        case SDLK_LEFTBRACKET: return 0xDB;   // VK_OEM_4
        case SDLK_RIGHTBRACKET: return 0xDD;  // VK_OEM_6
        default: return -1;
    }
}

void audioCallback(void*, Uint8* stream, int bytes) {
    float* out = reinterpret_cast<float*>(stream);
    const int64_t want = bytes / 8;
    const int64_t at = g_audio.consumed.load(std::memory_order_relaxed);
    const int64_t have = at < g_audio.frames ? g_audio.frames - at : 0;
    const int64_t n = want < have ? want : have;
    if (n > 0) std::memcpy(out, g_audio.samples + at * 2, size_t(n) * 8);
    if (n < want) std::memset(out + n * 2, 0, size_t(want - n) * 8);
    g_audio.callbackFrames = want;
    g_audio.consumedAt.store(int64_t(SDL_GetPerformanceCounter()), std::memory_order_relaxed);
    g_audio.consumed.store(at + want, std::memory_order_release);
}

void closeAudioDevice() {
    if (g_audio.device != 0) SDL_CloseAudioDevice(g_audio.device);
    g_audio.device = 0;
}

// The window system to open a window on: X11 or Wayland; null for none.
const char* windowSystem() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) return "x11";
    return wayland && *wayland ? "wayland" : nullptr;
}

// Connects SDL to the window system; false (with the reason) when there is none.
bool openWindowSystem() {
    const char* system = windowSystem();
    if (!system) {
        g_lastError = "no display";
        return false;
    }
    // Only a window system will do. Left to choose, SDL takes its off-screen driver when
    // the window system cannot be reached, so a connection that a busy X server refused
    // for a moment looked like no display at all, and ended the show at once.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, system);  // SDL_VIDEODRIVER, when set, still wins
    // A busy X server can refuse a connection for a moment; try for a few seconds.
    constexpr int kConnectAttempts = 10;
    for (int attempt = 1; SDL_Init(SDL_INIT_VIDEO) != 0; ++attempt) {
        g_lastError = SDL_GetError();
        if (attempt == kConnectAttempts) return false;
        SDL_Delay(300);
    }
    // A driver the user forced may still draw off screen; a window was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        g_lastError = "no display";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

}  // namespace

bool plat_open_window(int width, int height, bool fullScreen, const char* title) {
    if (g_headless) {
        // SDL's off-screen driver: an EGL context on a pbuffer of the window size, no window
        // system at all. Its choice overrides SDL_VIDEODRIVER, which asks for a window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a window opened later takes the window system again
        if (!started) {
            g_lastError = SDL_GetError();
            return false;
        }
        fullScreen = false;
    } else if (!openWindowSystem()) {
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, g_debugContext ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);

    // Full screen takes the desktop at its own size: no mode change (Wayland and most
    // laptops refuse one anyway); the final pass scales the picture into whatever size
    // the window gets.
    // The window is made at the desktop's size and place itself: without a window manager
    // (a bare X server) nobody would resize a smaller one to the screen.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_DisplayMode desktop;
    if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        x = y = 0;
        width = desktop.w;
        height = desktop.h;
    } else if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;  // the picture follows the window's size (host.h)
    }
    g_window.window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!g_window.window) {
        g_lastError = SDL_GetError();
        return false;
    }
    g_window.context = SDL_GL_CreateContext(g_window.window);
    if (!g_window.context) {
        g_lastError = SDL_GetError();
        SDL_DestroyWindow(g_window.window);
        g_window.window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(g_window.window, g_window.context);
    SDL_GL_SetSwapInterval(0);  // no frame-rate cap: the loop runs as fast as swaps return
    SDL_ShowWindow(g_window.window);
    SDL_GL_GetDrawableSize(g_window.window, &g_window.width, &g_window.height);
    // Drop what the window system queued while the window was being made.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return true;
}

void plat_request_debug_context(bool on) { g_debugContext = on; }

void plat_request_headless(bool on) { g_headless = on; }

bool plat_display_available() { return windowSystem() != nullptr; }

const char* plat_last_error() { return g_lastError.c_str(); }

void* plat_gl_proc(const char* name) { return SDL_GL_GetProcAddress(name); }

void* plat_gl_library_proc(const char* name) {
    static void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    return library ? dlsym(library, name) : nullptr;
}

void plat_pump(bool* quit, uint8_t keys[256]) {
    g_mouse = {};
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            *quit = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            *quit = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            SDL_GL_GetDrawableSize(g_window.window, &g_window.width, &g_window.height);
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F4 &&
                   (event.key.keysym.mod & KMOD_ALT)) {
            *quit = true;  // Alt+F4 closes the window, as the window system does on Windows
        } else if (event.type == SDL_KEYDOWN) {
            const int vk = virtualKeyOf(event.key.keysym.sym);
            if (vk >= 0 && vk < 256) keys[vk] = g_held[vk] = 1;
            if (vk >= 0 && (event.key.keysym.mod & KMOD_SHIFT)) keys[kVirtualKeyShift] = 1;
        } else if (event.type == SDL_KEYUP) {
            const int vk = virtualKeyOf(event.key.keysym.sym);
            if (vk >= 0 && vk < 256) g_held[vk] = 0;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            std::memset(g_held, 0, sizeof g_held);
        } else if (event.type == SDL_MOUSEMOTION && SDL_GetRelativeMouseMode()) {
            g_mouse.dx += event.motion.xrel;
            g_mouse.dy += event.motion.yrel;
        } else if (event.type == SDL_MOUSEWHEEL) {
            g_mouse.wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        }
    }
}

bool plat_key_held(int virtualKey) { return g_held[virtualKey & 0xFF] != 0; }

void plat_mouse_motion(int* dx, int* dy, int* wheel) {
    *dx = g_mouse.dx;
    *dy = g_mouse.dy;
    *wheel = g_mouse.wheel;
}

void plat_grab_mouse(bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

void plat_show_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void plat_swap() {
    if (g_window.window) SDL_GL_SwapWindow(g_window.window);
}

void plat_close_window() {
    if (g_window.context) {
        SDL_GL_MakeCurrent(g_window.window, nullptr);
        SDL_GL_DeleteContext(g_window.context);
        g_window.context = nullptr;
    }
    if (g_window.window) {
        SDL_DestroyWindow(g_window.window);  // also restores the display mode of a full-screen window
        g_window.window = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void plat_window_size(int* width, int* height) {
    *width = g_window.width;
    *height = g_window.height;
}

void plat_write_error(const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(2, bytes, count);
        if (n <= 0) return;  // write failures are ignored: the show never depends on the console
        bytes += n;
        count -= size_t(n);
    }
}

bool plat_error_is_terminal() { return ::isatty(2) == 1; }

void plat_set_console_colour(int attributes) {
    constexpr int kPlainGrey = 7;
    if ((attributes & 0xF) == kPlainGrey) {
        plat_write_error("\x1b[0m", 4);
        return;
    }
    // Windows attribute bits are blue 1, green 2, red 4; ANSI colour numbers are red 1, green 2, blue 4.
    const int rgb = ((attributes & 4) ? 1 : 0) | ((attributes & 2) ? 2 : 0) | ((attributes & 1) ? 4 : 0);
    char sequence[16];
    const int n = std::snprintf(sequence, sizeof(sequence), "\x1b[%dm", ((attributes & 8) ? 90 : 30) + rgb);
    plat_write_error(sequence, size_t(n));
}

void plat_message_box(const char* caption, const char* text) {
    if (!windowSystem()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr);
}

void plat_exit(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

int64_t plat_counter() { return int64_t(SDL_GetPerformanceCounter()); }
int64_t plat_counter_frequency() { return int64_t(SDL_GetPerformanceFrequency()); }

bool plat_audio_open(const char** error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_lastError = std::string(SDL_GetError()) + "; SDL_AUDIODRIVER=dummy runs the show without sound";
        if (error) *error = g_lastError.c_str();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    g_audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_audio.device == 0) {
        g_lastError = std::string(SDL_GetError()) + "; SDL_AUDIODRIVER=dummy runs the show without sound";
        if (error) *error = g_lastError.c_str();
        return false;
    }
    // SDL's audio thread reads the caller's buffer until the device is closed: close it at
    // exit, before the static objects that may hold that buffer go.
    static const bool closedAtExit = atexit(closeAudioDevice) == 0;
    (void)closedAtExit;
    return true;
}

void plat_audio_play(const float* interleavedStereo, int64_t frames) {
    if (g_audio.device == 0) return;
    SDL_LockAudioDevice(g_audio.device);
    g_audio.samples = interleavedStereo;
    g_audio.frames = frames;
    g_audio.consumed.store(0);
    g_audio.consumedAt.store(int64_t(SDL_GetPerformanceCounter()));
    SDL_UnlockAudioDevice(g_audio.device);
    SDL_PauseAudioDevice(g_audio.device, 0);
}

bool plat_audio_position_samples(int64_t* samples) {
    if (g_audio.device == 0) return false;
    // SDL stops a device that went away (unplugged, the sound server gone) for good.
    if (SDL_GetAudioDeviceStatus(g_audio.device) == SDL_AUDIO_STOPPED) {
        g_lastError = "SDL stopped the audio device";
        return false;
    }
    // The device takes whole blocks; between two callbacks the position is carried on
    // by the clock (at most one block), so the picture moves smoothly.
    const int64_t consumed = g_audio.consumed.load(std::memory_order_acquire);
    const int64_t at = g_audio.consumedAt.load(std::memory_order_relaxed);
    const int64_t block = g_audio.callbackFrames;
    if (consumed == 0) {
        *samples = 0;
        return true;
    }
    if (g_audio.paused) {
        *samples = consumed;
        return true;
    }
    const int64_t played = consumed - block;  // the last block is still sounding
    int64_t since = (int64_t(SDL_GetPerformanceCounter()) - at) * kSampleRate / plat_counter_frequency();
    if (since > block) since = block;
    if (since < 0) since = 0;
    int64_t position = played + since;
    if (position > g_audio.frames) position = g_audio.frames;
    *samples = position < 0 ? 0 : position;
    return true;
}

namespace {

// Playback goes on from `frame`: the blocks handed to the device but not yet heard are
// dropped, so the position reads `frame` at once.
void restartAudioAt(int64_t frame) {
    SDL_LockAudioDevice(g_audio.device);
    g_audio.consumed.store(frame < 0 ? 0 : frame > g_audio.frames ? g_audio.frames : frame);
    g_audio.consumedAt.store(int64_t(SDL_GetPerformanceCounter()));
    g_audio.callbackFrames = 0;
    SDL_UnlockAudioDevice(g_audio.device);
}

}  // namespace

void plat_audio_seek(int64_t frame) {
    if (g_audio.device == 0) return;
    restartAudioAt(frame);
}

void plat_audio_pause(bool paused) {
    if (g_audio.device == 0 || paused == g_audio.paused) return;
    int64_t position = 0;
    plat_audio_position_samples(&position);
    SDL_PauseAudioDevice(g_audio.device, paused ? 1 : 0);
    restartAudioAt(position);
    g_audio.paused = paused;
}

void plat_advise_large_block(void* block, size_t bytes) {
    // madvise wants page boundaries: advise the whole pages inside the block.
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
#ifdef MADV_HUGEPAGE
    if (block && end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

const char* plat_executable_dir() {
    static std::string dir;
    if (dir.empty()) {
        char path[4096];
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (n > 0) {
            path[n] = 0;
            std::string full(path);
            dir = full.substr(0, full.find_last_of('/') + 1);
        } else {
            dir = "./";
        }
    }
    return dir.c_str();
}

bool plat_read_file(const char* path, void* buffer, size_t capacity, size_t* bytesRead) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    g_openedPath = path;
    const size_t n = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    if (bytesRead) *bytesRead = n;
    return true;
}

const char* plat_opened_path() { return g_openedPath.c_str(); }

void plat_set_command_line(int argc, char** argv) {
    g_commandLine.clear();
    for (int i = 0; i < argc; ++i) {
        if (i) g_commandLine += ' ';
        const bool quote = std::strpbrk(argv[i], " \t\n\v\f\r") != nullptr || argv[i][0] == 0;
        if (quote) g_commandLine += '"';
        g_commandLine += argv[i];
        if (quote) g_commandLine += '"';
    }
}

const char* plat_command_line() { return g_commandLine.c_str(); }

void plat_set_truncating_conversions() {
    // x86-64 converts float to integer with the truncating cvtt* instructions whatever
    // the rounding mode, so there is nothing to switch. The x87 unit is not used.
}
