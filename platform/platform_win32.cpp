// Win32 backend of the platform layer (see platform.h for the contract): kernel32, user32,
// gdi32, WGL and winmm, called directly.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>

#include <GL/gl.h>
#include <GL/wglext.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kClassName = "klassy klass";
constexpr int kSampleRate = 44100;
constexpr int kBytesPerFrame = 8;  // two 32-bit float channels

struct PlatWindow {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    bool fullScreen = false;
    int width = 0;
    int height = 0;
};
PlatWindow g_window;
bool g_debugContext = false;
std::string g_lastError;

struct PlatAudio {
    HWAVEOUT device = nullptr;
    WAVEHDR header = {};
    const float* samples = nullptr;  // the caller's whole buffer
    int64_t frames = 0;
    int64_t start = 0;  // the buffer's frame the device's position counts from
    bool paused = false;
};
PlatAudio g_audio;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HMODULE moduleHandle() { return GetModuleHandleA(nullptr); }

void registerWindowClass() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = moduleHandle();
    windowClass.hIcon = LoadIconA(moduleHandle(), MAKEINTRESOURCEA(129));  // none: the class goes without
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);
}

PIXELFORMATDESCRIPTOR legacyPixelFormat() {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    return format;
}

// The show window's style and outer rectangle: a popup covering the changed display mode,
// or a captioned window centred so that its client area is exactly width x height.
void placeWindow(int width, int height, bool fullScreen, DWORD* style, RECT* outer) {
    if (fullScreen) {
        DEVMODEA mode = {};
        mode.dmSize = sizeof(mode);
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmBitsPerPel = 32;
        mode.dmPelsWidth = DWORD(width);
        mode.dmPelsHeight = DWORD(height);
        ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
        *style = WS_POPUP;
        *outer = {0, 0, width, height};
        return;
    }
    *style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, *style, FALSE);
    const int outerWidth = rect.right - rect.left;
    const int outerHeight = rect.bottom - rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
    *outer = {x, y, x + outerWidth, y + outerHeight};
}

template <typename Function>
Function wglProc(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The context on the show window, made through the ARB entry points that only a current
// legacy context can hand out; null when the driver gives none.
HGLRC createShowContext(HDC deviceContext, const PIXELFORMATDESCRIPTOR& legacy) {
    const int formatAttributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1,
                                    WGL_SUPPORT_OPENGL_ARB, 1,
                                    WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
                                    WGL_DOUBLE_BUFFER_ARB, 1,
                                    WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB,
                                    WGL_COLOR_BITS_ARB, 32,
                                    WGL_DEPTH_BITS_ARB, 24,
                                    0};
    const int contextAttributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 4,
                                     WGL_CONTEXT_MINOR_VERSION_ARB, 2,
                                     WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                                     WGL_CONTEXT_FLAGS_ARB, g_debugContext ? WGL_CONTEXT_DEBUG_BIT_ARB : 0,
                                     0};
    auto choosePixelFormat = wglProc<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
    auto createContext = wglProc<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
    if (!choosePixelFormat || !createContext) {
        g_lastError = "the driver offers no wglChoosePixelFormatARB / wglCreateContextAttribsARB";
        return nullptr;
    }
    int format = 0;
    UINT formats = 0;
    choosePixelFormat(deviceContext, formatAttributes, nullptr, 1, &format, &formats);
    SetPixelFormat(deviceContext, format, &legacy);
    HGLRC context = createContext(deviceContext, nullptr, contextAttributes);
    if (!context) g_lastError = "wglCreateContextAttribsARB gave no 4.2 compatibility context";
    return context;
}

void dropPendingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool plat_open_window(int width, int height, bool fullScreen, const char* title) {
    registerWindowClass();
    // A throw-away window with a legacy context: the only way to reach the ARB entry points.
    HWND temporary = CreateWindowExA(WS_EX_APPWINDOW, kClassName, "temp", WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX,
                                     0, 0, 0, 0, nullptr, nullptr, moduleHandle(), nullptr);
    HDC temporaryContext = temporary ? GetDC(temporary) : nullptr;
    const PIXELFORMATDESCRIPTOR legacy = legacyPixelFormat();
    HGLRC legacyContext = nullptr;
    if (temporaryContext) {
        SetPixelFormat(temporaryContext, ChoosePixelFormat(temporaryContext, &legacy), &legacy);
        legacyContext = wglCreateContext(temporaryContext);
        if (legacyContext) wglMakeCurrent(temporaryContext, legacyContext);
    }
    if (!legacyContext) g_lastError = "no legacy GL context on the pixel format";

    DWORD style = 0;
    RECT outer = {};
    placeWindow(width, height, fullScreen, &style, &outer);
    g_window.fullScreen = fullScreen;
    g_window.window = CreateWindowExA(WS_EX_APPWINDOW, kClassName, title, style, outer.left, outer.top,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                      moduleHandle(), nullptr);
    g_window.deviceContext = g_window.window ? GetDC(g_window.window) : nullptr;
    if (legacyContext && g_window.deviceContext)
        g_window.context = createShowContext(g_window.deviceContext, legacy);
    if (g_window.context) wglMakeCurrent(g_window.deviceContext, g_window.context);
    if (legacyContext) wglDeleteContext(legacyContext);
    if (temporaryContext) ReleaseDC(temporary, temporaryContext);
    if (temporary) DestroyWindow(temporary);
    dropPendingMessages();
    if (!g_window.context) {
        if (!g_window.window) g_lastError = "CreateWindowExA failed";
        return false;
    }
    g_window.width = width;
    g_window.height = height;
    ShowWindow(g_window.window, SW_SHOW);
    return true;
}

void plat_request_debug_context(bool on) { g_debugContext = on; }

const char* plat_last_error() { return g_lastError.c_str(); }

void* plat_gl_proc(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

void* plat_gl_library_proc(const char* name) {
    static HMODULE library = LoadLibraryA("opengl32.dll");
    return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

// keys[VK_SHIFT] for a key pressed while Shift is held, as plat_pump promises (the
// director's Shift+Left steps a beat). The key state read is the one of the message being
// handled, not of the moment of the call.
static void noteShiftHeld(uint8_t keys[256]) {
    if (GetKeyState(VK_SHIFT) & 0x8000) keys[VK_SHIFT] = 1;
}

void plat_pump(bool* quit, uint8_t keys[256]) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (message.message == WM_QUIT) *quit = true;
        else if (message.message == WM_KEYDOWN) {
            keys[message.wParam & 0xFF] = 1;
            noteShiftHeld(keys);
        }
    }
}

void plat_show_cursor(bool visible) { ShowCursor(visible ? TRUE : FALSE); }

void plat_swap() {
    if (g_window.deviceContext) SwapBuffers(g_window.deviceContext);
}

void plat_close_window() {
    if (g_window.fullScreen) ChangeDisplaySettingsA(nullptr, 0);
    wglMakeCurrent(nullptr, nullptr);
    if (g_window.context) wglDeleteContext(g_window.context);
    if (g_window.deviceContext) ReleaseDC(g_window.window, g_window.deviceContext);
    if (g_window.window) DestroyWindow(g_window.window);
    UnregisterClassA(kClassName, moduleHandle());
    g_window = PlatWindow{};
}

void plat_window_size(int* width, int* height) {
    *width = g_window.width;
    *height = g_window.height;
}

void plat_write_error(const char* bytes, size_t count) {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(handle, bytes, DWORD(count), &written, nullptr);  // failures are ignored
}

bool plat_error_is_terminal() { return isConsole(GetStdHandle(STD_ERROR_HANDLE)); }

void plat_set_console_colour(int attributes) {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (isConsole(handle)) SetConsoleTextAttribute(handle, WORD(attributes));
}

void plat_message_box(const char* caption, const char* text) { MessageBoxA(nullptr, text, caption, MB_ICONWARNING); }

void plat_exit(int code) {
    std::fflush(nullptr);
    ExitProcess(UINT(code));
}

int64_t plat_counter() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t plat_counter_frequency() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

bool plat_audio_open(const char** error) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = 2;
    format.nSamplesPerSec = kSampleRate;
    format.nAvgBytesPerSec = kSampleRate * kBytesPerFrame;
    format.nBlockAlign = kBytesPerFrame;
    format.wBitsPerSample = 32;
    const MMRESULT result = waveOutOpen(&g_audio.device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        char text[MAXERRORLENGTH] = {};
        waveOutGetErrorTextA(result, text, sizeof(text));
        g_lastError = "waveOutOpen: " + std::string(text);
        g_audio.device = nullptr;
        if (error) *error = g_lastError.c_str();
        return false;
    }
    return true;
}

namespace {

// Hands the device the buffer from `frame` on, played once (no loop flags). waveOutReset
// takes back what it was playing and counts the position from 0 again, so the position
// of the buffer is `start` plus the device's.
void playFrom(int64_t frame) {
    waveOutReset(g_audio.device);
    if (g_audio.header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(g_audio.device, &g_audio.header, sizeof(WAVEHDR));
    g_audio.start = frame < 0 ? 0 : frame > g_audio.frames ? g_audio.frames : frame;
    g_audio.header = {};
    if (g_audio.start == g_audio.frames) return;
    g_audio.header.lpData = reinterpret_cast<LPSTR>(const_cast<float*>(g_audio.samples + 2 * g_audio.start));
    g_audio.header.dwBufferLength = DWORD((g_audio.frames - g_audio.start) * kBytesPerFrame);
    waveOutPrepareHeader(g_audio.device, &g_audio.header, sizeof(WAVEHDR));
    if (g_audio.paused) waveOutPause(g_audio.device);
    waveOutWrite(g_audio.device, &g_audio.header, sizeof(WAVEHDR));
}

}  // namespace

void plat_audio_play(const float* interleavedStereo, int64_t frames) {
    if (!g_audio.device) return;
    g_audio.samples = interleavedStereo;
    g_audio.frames = frames;
    g_audio.paused = false;
    playFrom(0);
}

void plat_audio_seek(int64_t frame) {
    if (!g_audio.device || !g_audio.samples) return;
    playFrom(frame);
}

void plat_audio_pause(bool paused) {
    if (!g_audio.device || paused == g_audio.paused) return;
    // A paused device keeps its position; playing goes on from there.
    if (paused)
        waveOutPause(g_audio.device);
    else
        waveOutRestart(g_audio.device);
    g_audio.paused = paused;
}

bool plat_audio_position_samples(int64_t* samples) {
    if (!g_audio.device) return false;
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(g_audio.device, &time, sizeof(time)) != MMSYSERR_NOERROR) return false;
    // The device may answer in another unit than the one asked for.
    switch (time.wType) {
        case TIME_SAMPLES: *samples = g_audio.start + int64_t(time.u.sample); return true;
        case TIME_MS: *samples = g_audio.start + int64_t(time.u.ms) * kSampleRate / 1000; return true;
        case TIME_BYTES: *samples = g_audio.start + int64_t(time.u.cb) / kBytesPerFrame; return true;
        default: *samples = g_audio.start; return true;
    }
}

void plat_advise_large_block(void*, size_t) {
    // Large pages on Windows need a privilege the show does not ask for: the default pages do.
}

const char* plat_executable_dir() {
    static std::string dir;
    if (dir.empty()) {
        char path[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        const std::string full(path, n);
        const size_t slash = full.find_last_of("\\/");
        dir = slash == std::string::npos ? ".\\" : full.substr(0, slash + 1);
    }
    return dir.c_str();
}

bool plat_read_file(const char* path, void* buffer, size_t capacity, size_t* bytesRead) {
    // OpenFile searches a relative name in the executable's folder, the current folder and
    // the system folders, in that order; its names are limited to 128 characters.
    HANDLE file = INVALID_HANDLE_VALUE;
    if (std::strlen(path) < OFS_MAXPATHNAME) {
        OFSTRUCT found = {};
        const HFILE opened = OpenFile(path, &found, OF_READ);
        if (opened != HFILE_ERROR) file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(opened));
    } else {
        file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    size_t total = 0;
    while (total < capacity) {
        DWORD chunk = 0;
        const DWORD want = DWORD(capacity - total < 0x40000000 ? capacity - total : 0x40000000);
        if (!ReadFile(file, static_cast<char*>(buffer) + total, want, &chunk, nullptr) || chunk == 0) break;
        total += chunk;
    }
    CloseHandle(file);
    if (bytesRead) *bytesRead = total;
    return true;
}

void plat_set_command_line(int, char**) {
    // Windows keeps the command line as one text already.
}

const char* plat_command_line() { return GetCommandLineA(); }

void plat_set_truncating_conversions() {
    // Float-to-integer conversions use the truncating SSE cvtt* instructions on both x86-64
    // and the i686 build (compiled for SSE2 arithmetic), so there is nothing to switch.
}
