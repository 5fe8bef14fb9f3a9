// Win32 backend of the platform layer (see platform.h for the contract): kernel32, user32,
// gdi32, WGL and winmm, called directly.
//
// The show window lives on a thread of its own that does nothing but answer its messages,
// so that Windows never marks it "(Not Responding)" while the main thread spends seconds in
// the song render, the stretch and the program builds. The GL context is current on the
// main thread, which draws into the window's device context; the window thread hands key
// presses and the close request over through a locked record that plat_pump reads.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <ks.h>
#include <ksmedia.h>

#include <GL/gl.h>
#include <GL/wglext.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Two-GPU laptops run a program on their high-performance GPU when its executable exports
// these (NVIDIA Optimus, AMD PowerXpress); otherwise the integrated GPU, which may offer
// no OpenGL 4.5, takes it.
extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}

namespace {

constexpr const char* kClassName = "klassy klass";
constexpr int kSampleRate = 44100;
constexpr UINT kDestroyMessage = WM_APP + 1;  // to the window thread: destroy the window
constexpr UINT kCursorMessage = WM_APP + 2;   // to the window thread: ShowCursor(wParam)
constexpr UINT kGrabMessage = WM_APP + 3;     // to the window thread: grab the mouse (wParam 1) or not

struct PlatWindow {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    HANDLE thread = nullptr;  // the window's own thread
    bool fullScreen = false;
    std::atomic<int> width{0};  // the client size as it is (kept while minimised)
    std::atomic<int> height{0};
};
PlatWindow g_window;
bool g_debugContext = false;
bool g_headless = false;  // the window is made but never shown
std::string g_lastError;

// What the window thread hands to the main thread.
struct WindowInput {
    CRITICAL_SECTION lock;
    uint8_t keys[256];       // key-downs since the last plat_pump
    uint8_t held[256];       // keys down now
    int dx = 0, dy = 0;      // raw mouse motion since the last plat_pump, while grabbed
    int wheelDelta = 0;      // wheel rotation since the last plat_pump, in WHEEL_DELTA units / 120
    bool grabbed = false;    // the window thread holds the mouse (raw input on, cursor clipped)
    bool quit = false;       // the window was asked to close
    bool framesRunning = false;  // plat_pump has run: start-up is over
};
WindowInput g_input;
uint8_t g_held[256];  // the keys held as the latest plat_pump found them
int g_mouseDx = 0, g_mouseDy = 0, g_mouseWheel = 0;  // what the latest plat_pump drained

// The display mode the show switched to, put back while the show is not in front.
struct DisplayMode {
    bool changed = false;  // the mode change is in force (or would be, when in front)
    bool away = false;     // another program is in front: the desktop's mode is back
    DEVMODEA mode = {};
};
DisplayMode g_display;

HMODULE moduleHandle() { return GetModuleHandleA(nullptr); }
void closeAudioDevice();  // at shutdown, with the window (below, with the audio)

// ---- Wide paths: every path is UTF-8 in the program and UTF-16 at the system ----

std::wstring widen(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

std::string narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? size_t(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

// ---- Console: QuickEdit off and UTF-8 output while the show runs ----

// With QuickEdit on (the console's default) a click into the console starts a selection,
// and the show's next write to it blocks until the selection ends: the picture freezes.
// The show's text is UTF-8 (paths in any script); the console's code page is the
// console's own, shared with the command prompt it came from, so both are put back.
struct ConsoleState {
    HANDLE input = nullptr;
    DWORD inputMode = 0;
    UINT outputCodePage = 0;
    bool changed = false;
};
ConsoleState g_console;

void prepareConsole() {
    if (g_console.changed) return;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) &&
        SetConsoleMode(input, (mode | ENABLE_EXTENDED_FLAGS) & ~DWORD(ENABLE_QUICK_EDIT_MODE))) {
        g_console.input = input;
        g_console.inputMode = mode;
    }
    g_console.outputCodePage = GetConsoleOutputCP();
    if (g_console.outputCodePage != 0) SetConsoleOutputCP(CP_UTF8);
    g_console.changed = true;
}

void restoreConsole() {
    if (!g_console.changed) return;
    if (g_console.input) SetConsoleMode(g_console.input, g_console.inputMode);
    if (g_console.outputCodePage != 0) SetConsoleOutputCP(g_console.outputCodePage);
    g_console = ConsoleState{};
}

// ---- The display mode ----

// Switches the display to width x height when the system says it can (CDS_TEST first);
// false, with the display untouched, when it cannot.
bool changeDisplayMode(int width, int height) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    if (ChangeDisplaySettingsA(&mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) return false;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    g_display = {true, false, mode};
    return true;
}

void restoreDisplayMode() {
    if (g_display.changed && !g_display.away) ChangeDisplaySettingsA(nullptr, 0);
    g_display.changed = false;
}

// Alt+Tab or the Windows key: the desktop gets its own mode back and the show steps aside
// (minimised); coming back to the show switches the mode again.
void followActivation(HWND window, bool active) {
    if (!g_window.fullScreen) return;
    if (!active && !g_display.away) {
        if (g_display.changed) ChangeDisplaySettingsA(nullptr, 0);
        g_display.away = true;
        ShowWindow(window, SW_MINIMIZE);
    } else if (active && g_display.away) {
        if (g_display.changed) ChangeDisplaySettingsA(&g_display.mode, CDS_FULLSCREEN);
        g_display.away = false;
        ShowWindow(window, SW_RESTORE);
    }
}

// ---- The window thread ----

// Escape or a close request before the frames run: nothing is half-shown to keep, so the
// process ends at once with 0, the display and the console as they were.
[[noreturn]] void endDuringStartUp() {
    restoreDisplayMode();
    restoreConsole();
    SetThreadExecutionState(ES_CONTINUOUS);
    static const char kLine[] = "Start-up ended by the user.\r\n";
    plat_write_error(kLine, sizeof(kLine) - 1);
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

// Notes a key-down or a close request for plat_pump; before the frames run, Escape and a
// close end the process.
void noteInput(int key, bool shift, bool close) {
    EnterCriticalSection(&g_input.lock);
    const bool startingUp = !g_input.framesRunning;
    if (close) g_input.quit = true;
    if (key >= 0) {
        g_input.keys[key & 0xFF] = 1;
        if (shift) g_input.keys[VK_SHIFT] = 1;
    }
    LeaveCriticalSection(&g_input.lock);
    if (startingUp && (close || key == VK_ESCAPE)) endDuringStartUp();
}

// Keys held and the mouse, for plat_key_held and plat_mouse_motion.
void noteHeld(int key, bool down) {
    EnterCriticalSection(&g_input.lock);
    g_input.held[key & 0xFF] = down ? 1 : 0;
    LeaveCriticalSection(&g_input.lock);
}

void noteMouse(int dx, int dy, int wheelDelta) {
    EnterCriticalSection(&g_input.lock);
    g_input.dx += dx;
    g_input.dy += dy;
    g_input.wheelDelta += wheelDelta;
    LeaveCriticalSection(&g_input.lock);
}

// The relative motion of a raw mouse report (a tablet's absolute reports are left out).
void readRawMouse(HRAWINPUT handle) {
    RAWINPUT input;
    UINT size = sizeof input;
    if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == UINT(-1)) return;
    if (input.header.dwType != RIM_TYPEMOUSE || (input.data.mouse.usFlags & MOUSE_MOVE_ABSOLUTE)) return;
    noteMouse(int(input.data.mouse.lLastX), int(input.data.mouse.lLastY), 0);
}

// Keeps the cursor inside the window's client area while grabbed (Windows lets go of the
// clip when another window comes in front).
void clipCursorToWindow(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ClipCursor(&client);
}

// On the window thread: raw mouse input to the window, the cursor hidden and clipped; or
// all of that undone.
void grabMouse(HWND window, bool on) {
    if (on == g_input.grabbed) return;
    g_input.grabbed = on;
    RAWINPUTDEVICE mouse = {0x01, 0x02, on ? 0u : DWORD(RIDEV_REMOVE), on ? window : nullptr};  // generic desktop, mouse
    RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    ShowCursor(on ? FALSE : TRUE);
    if (on) clipCursorToWindow(window);
    else ClipCursor(nullptr);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            noteHeld(int(wParam & 0xFF), true);
            noteInput(int(wParam & 0xFF), GetKeyState(VK_SHIFT) < 0, false);
            return 0;
        case WM_KEYUP:
            noteHeld(int(wParam & 0xFF), false);
            return 0;
        case WM_KILLFOCUS:  // the key-ups go to another window: let go of every key
            EnterCriticalSection(&g_input.lock);
            std::memset(g_input.held, 0, sizeof g_input.held);
            LeaveCriticalSection(&g_input.lock);
            break;
        case WM_INPUT:
            readRawMouse(reinterpret_cast<HRAWINPUT>(lParam));
            break;  // DefWindowProc cleans up after the report
        case WM_MOUSEWHEEL:
            noteMouse(0, 0, GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_CLOSE:  // the close box, Alt+F4: the main thread ends the show at its next pump
            noteInput(-1, false, true);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                g_window.width = LOWORD(lParam);
                g_window.height = HIWORD(lParam);
            }
            return 0;
        case WM_ACTIVATEAPP:
            followActivation(window, wParam != FALSE);
            if (wParam && g_input.grabbed) clipCursorToWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            // Neither the screen saver nor the monitor's power saving while the show plays.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
            break;
        case kDestroyMessage:
            DestroyWindow(window);
            return 0;
        case kCursorMessage:
            ShowCursor(wParam ? TRUE : FALSE);
            return 0;
        case kGrabMessage:
            grabMouse(window, wParam != 0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void registerWindowClass() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = moduleHandle();
    windowClass.hIcon = LoadIconA(moduleHandle(), MAKEINTRESOURCEA(129));  // the show's icon (vesmarika.rc)
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);
}

struct WindowRequest {
    const char* title;
    DWORD style;
    RECT outer;
    HANDLE created;  // set once `window` is made (or could not be)
    HWND window;
};

// The window thread: makes the window, keeps the display awake, and answers messages
// until the window is destroyed.
DWORD WINAPI runWindowThread(void* argument) {
    auto* request = static_cast<WindowRequest*>(argument);
    request->window = CreateWindowExA(WS_EX_APPWINDOW, kClassName, request->title, request->style,
                                      request->outer.left, request->outer.top,
                                      request->outer.right - request->outer.left,
                                      request->outer.bottom - request->outer.top, nullptr, nullptr,
                                      moduleHandle(), nullptr);
    const bool made = request->window != nullptr;
    SetEvent(request->created);  // `request` belongs to the main thread from here on
    if (!made) return 1;
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    SetThreadExecutionState(ES_CONTINUOUS);
    return 0;
}

// Starts the window thread and waits for its window; null when none could be made.
HWND createWindowOnItsThread(const char* title, DWORD style, RECT outer) {
    WindowRequest request = {title, style, outer, CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr};
    if (!request.created) return nullptr;
    g_window.thread = CreateThread(nullptr, 0, runWindowThread, &request, 0, nullptr);
    if (g_window.thread) WaitForSingleObject(request.created, INFINITE);
    CloseHandle(request.created);
    if (!request.window && g_window.thread) {
        WaitForSingleObject(g_window.thread, INFINITE);
        CloseHandle(g_window.thread);
        g_window.thread = nullptr;
    }
    return request.window;
}

void destroyWindowOnItsThread() {
    if (g_window.window) PostMessageA(g_window.window, kDestroyMessage, 0, 0);
    if (g_window.thread) {
        WaitForSingleObject(g_window.thread, INFINITE);
        CloseHandle(g_window.thread);
    }
}

// ---- Window placement ----

// The primary monitor's rectangle in real pixels (the program is DPI-aware).
RECT primaryMonitor() {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    const POINT origin = {0, 0};
    if (GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcMonitor;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The show window's style and outer rectangle: a popup covering the changed display mode;
// when the monitor refuses the mode, a popup covering the monitor at the desktop's size
// (the picture is then presented scaled into it); or a captioned window centred so that
// its client area is exactly width x height.
void placeWindow(int width, int height, bool fullScreen, DWORD* style, RECT* outer) {
    if (fullScreen) {
        *style = WS_POPUP;
        *outer = changeDisplayMode(width, height) ? RECT{0, 0, width, height} : primaryMonitor();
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

// ---- The GL context ----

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

template <typename Function>
Function wglProc(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// "OpenGL 4.1 (Intel(R) HD Graphics 4000)": what the current (legacy) context offers, for
// the message that says why no show context could be made.
std::string offeredGl() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string("this driver offers OpenGL ") + (version ? version : "(none)") + " on " +
           (renderer ? renderer : "an unnamed renderer");
}

// The context on the show window, made through the ARB entry points that only a current
// legacy context can hand out; null (with the reason in g_lastError) when the driver gives
// none.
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
        g_lastError = "the driver offers no wglChoosePixelFormatARB / wglCreateContextAttribsARB; " + offeredGl();
        return nullptr;
    }
    int format = 0;
    UINT formats = 0;
    if (!choosePixelFormat(deviceContext, formatAttributes, nullptr, 1, &format, &formats) || formats == 0) {
        g_lastError = "the driver has no accelerated double-buffered RGBA pixel format with 24 depth bits; " +
                      offeredGl();
        return nullptr;
    }
    if (!SetPixelFormat(deviceContext, format, &legacy)) {
        g_lastError = "SetPixelFormat refused the driver's pixel format " + std::to_string(format) + "; " + offeredGl();
        return nullptr;
    }
    HGLRC context = createContext(deviceContext, nullptr, contextAttributes);
    if (!context) g_lastError = "the show needs OpenGL 4.5; " + offeredGl();
    return context;
}

// The throw-away window's WM_DESTROY posted a quit message to the main thread: a message
// box's loop would take it and close at once.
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
    fullScreen = fullScreen && !g_headless;  // a window never shown takes no display mode
    static const bool lockReady = (InitializeCriticalSection(&g_input.lock), true);
    (void)lockReady;
    EnterCriticalSection(&g_input.lock);
    std::memset(g_input.keys, 0, sizeof(g_input.keys));
    g_input.quit = false;
    g_input.framesRunning = false;
    LeaveCriticalSection(&g_input.lock);
    prepareConsole();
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
    if (!legacyContext) g_lastError = "the driver gives no OpenGL context at all on a 32-bit RGBA pixel format";

    DWORD style = 0;
    RECT outer = {};
    g_window.fullScreen = fullScreen;
    placeWindow(width, height, fullScreen, &style, &outer);
    g_window.window = createWindowOnItsThread(title, style, outer);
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
    RECT client = {};
    GetClientRect(g_window.window, &client);
    g_window.width = client.right - client.left;
    g_window.height = client.bottom - client.top;
    if (!g_headless) {
        ShowWindow(g_window.window, SW_SHOW);
        SetForegroundWindow(g_window.window);
    }
    return true;
}

void plat_request_debug_context(bool on) { g_debugContext = on; }

void plat_request_headless(bool on) { g_headless = on; }

bool plat_display_available() { return true; }  // a Windows session always has a desktop

const char* plat_last_error() { return g_lastError.c_str(); }

void* plat_gl_proc(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

void* plat_gl_library_proc(const char* name) {
    static HMODULE library = LoadLibraryA("opengl32.dll");
    return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

void plat_pump(bool* quit, uint8_t keys[256]) {
    if (!g_window.window) return;
    EnterCriticalSection(&g_input.lock);
    g_input.framesRunning = true;
    for (int key = 0; key < 256; ++key) {
        if (g_input.keys[key]) keys[key] = 1;
        g_input.keys[key] = 0;
    }
    if (g_input.quit) *quit = true;
    std::memcpy(g_held, g_input.held, sizeof g_held);
    g_mouseDx = g_input.dx;
    g_mouseDy = g_input.dy;
    g_mouseWheel = g_input.wheelDelta / WHEEL_DELTA;  // whole notches; the rest waits for the next pump
    g_input.dx = g_input.dy = 0;
    g_input.wheelDelta -= g_mouseWheel * WHEEL_DELTA;
    LeaveCriticalSection(&g_input.lock);
}

bool plat_key_held(int virtualKey) { return g_held[virtualKey & 0xFF] != 0; }

void plat_mouse_motion(int* dx, int* dy, int* wheel) {
    *dx = g_mouseDx;
    *dy = g_mouseDy;
    *wheel = g_mouseWheel;
}

void plat_grab_mouse(bool on) {
    // Raw input, the cursor's display count and the clip belong to the window's thread.
    if (g_window.window) PostMessageA(g_window.window, kGrabMessage, on ? 1 : 0, 0);
}

void plat_show_cursor(bool visible) {
    // The cursor's display count belongs to the thread that owns the window.
    if (g_window.window) PostMessageA(g_window.window, kCursorMessage, visible ? 1 : 0, 0);
}

void plat_swap() {
    if (g_window.deviceContext) SwapBuffers(g_window.deviceContext);
}

void plat_close_window() {
    closeAudioDevice();
    restoreDisplayMode();
    wglMakeCurrent(nullptr, nullptr);
    if (g_window.context) wglDeleteContext(g_window.context);
    if (g_window.deviceContext) ReleaseDC(g_window.window, g_window.deviceContext);
    destroyWindowOnItsThread();
    UnregisterClassA(kClassName, moduleHandle());
    restoreConsole();
    g_window.window = nullptr;
    g_window.deviceContext = nullptr;
    g_window.context = nullptr;
    g_window.thread = nullptr;
    g_window.fullScreen = false;
    g_window.width = 0;
    g_window.height = 0;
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

void plat_message_box(const char* caption, const char* text) {
    // The box comes in the desktop's own mode, above the show's window (which is not
    // topmost), and takes the foreground from it.
    restoreDisplayMode();
    MessageBoxA(nullptr, text, caption, MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
}

void plat_exit(int code) {
    std::fflush(nullptr);
    restoreDisplayMode();
    restoreConsole();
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

namespace {

// ---- Audio ----

// The formats asked of the wave device, in order: 32-bit float as WAVEFORMATEXTENSIBLE
// (what current drivers expect for float), as plain WAVEFORMATEX, then 16-bit PCM, for
// which the soundtrack is converted once when playback starts.
enum class SampleFormat { floatExtensible, floatPlain, pcm16 };
constexpr SampleFormat kSampleFormats[] = {SampleFormat::floatExtensible, SampleFormat::floatPlain,
                                           SampleFormat::pcm16};
constexpr const char* kSampleFormatNames[] = {"32-bit float (extensible)", "32-bit float", "16-bit PCM"};

WAVEFORMATEXTENSIBLE waveFormat(SampleFormat kind) {
    WAVEFORMATEXTENSIBLE format = {};
    WAVEFORMATEX& base = format.Format;
    const int bits = kind == SampleFormat::pcm16 ? 16 : 32;
    base.wFormatTag = kind == SampleFormat::pcm16 ? WAVE_FORMAT_PCM : WAVE_FORMAT_IEEE_FLOAT;
    base.nChannels = 2;
    base.nSamplesPerSec = kSampleRate;
    base.nBlockAlign = WORD(2 * bits / 8);
    base.nAvgBytesPerSec = kSampleRate * base.nBlockAlign;
    base.wBitsPerSample = WORD(bits);
    if (kind == SampleFormat::floatExtensible) {
        base.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        base.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        format.Samples.wValidBitsPerSample = 32;
        format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        // KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, spelt out: the import library that holds it (ksuser)
        // is not needed for anything else.
        format.SubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    }
    return format;
}

constexpr int64_t kHeaderFrames = kSampleRate;  // a second of music a header

struct PlatAudio {
    HWAVEOUT device = nullptr;
    SampleFormat format = SampleFormat::floatExtensible;
    int frameBytes = 8;
    std::vector<WAVEHDR> headers;       // one a second of the buffer, from `start` on
    const char* data = nullptr;         // what the device plays: the caller's floats or their 16-bit copy
    std::vector<int16_t> converted;     // the 16-bit copy, made once
    int64_t frames = 0;
    int64_t start = 0;  // the buffer's frame the device's position counts from
    bool paused = false;
    bool unwritten = false;  // sought while paused: nothing handed to the device until it plays
    bool failed = false;  // a call to the device failed: its position is not the music's
};
PlatAudio g_audio;

std::string waveError(const char* call, MMRESULT result) {
    char text[MAXERRORLENGTH] = {};
    if (waveOutGetErrorTextA(result, text, sizeof(text)) != MMSYSERR_NOERROR)
        std::snprintf(text, sizeof(text), "error %u", unsigned(result));
    return std::string(call) + ": " + text;
}

// Notes a failed device call: from now on the position is unknown.
void audioFailed(const char* call, MMRESULT result) {
    g_lastError = waveError(call, result);
    g_audio.failed = true;
}

// Takes back every header from the device (waveOutReset returns them all as done).
void unprepareHeaders() {
    for (WAVEHDR& header : g_audio.headers)
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(g_audio.device, &header, sizeof(WAVEHDR));
    g_audio.headers.clear();
}

// Takes back what the device was playing and counts its position from 0 again:
// the position of the buffer is `start` plus the device's.
void resetTo(int64_t frame) {
    waveOutReset(g_audio.device);
    unprepareHeaders();
    g_audio.start = frame < 0 ? 0 : frame > g_audio.frames ? g_audio.frames : frame;
}

// Hands the device the buffer from `frame` on, a second a header, played once (no loop
// flags).
void playFrom(int64_t frame) {
    resetTo(frame);
    g_audio.unwritten = false;
    for (int64_t at = g_audio.start; at < g_audio.frames; at += kHeaderFrames) {
        WAVEHDR header = {};
        const int64_t count = g_audio.frames - at < kHeaderFrames ? g_audio.frames - at : kHeaderFrames;
        header.lpData = const_cast<char*>(g_audio.data + at * g_audio.frameBytes);
        header.dwBufferLength = DWORD(count * g_audio.frameBytes);
        g_audio.headers.push_back(header);
    }
    for (WAVEHDR& header : g_audio.headers) {
        MMRESULT result = waveOutPrepareHeader(g_audio.device, &header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) return audioFailed("waveOutPrepareHeader", result);
        result = waveOutWrite(g_audio.device, &header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) return audioFailed("waveOutWrite", result);
    }
}

void closeAudioDevice() {
    if (!g_audio.device) return;
    waveOutReset(g_audio.device);
    unprepareHeaders();
    waveOutClose(g_audio.device);
    g_audio = PlatAudio{};
}

}  // namespace

bool plat_audio_open(const char** error) {
    std::string refusals;
    for (SampleFormat kind : kSampleFormats) {
        const WAVEFORMATEXTENSIBLE format = waveFormat(kind);
        const MMRESULT result = waveOutOpen(&g_audio.device, WAVE_MAPPER, &format.Format, 0, 0, CALLBACK_NULL);
        if (result == MMSYSERR_NOERROR) {
            g_audio.format = kind;
            g_audio.frameBytes = format.Format.nBlockAlign;
            // winmm's player thread holds our headers and reads the caller's buffer until the
            // device is closed: close it at exit, before the static objects that hold them go.
            static const bool closedAtExit = atexit(closeAudioDevice) == 0;
            (void)closedAtExit;
            return true;
        }
        g_audio.device = nullptr;
        refusals += (refusals.empty() ? "" : "; ") + std::string(kSampleFormatNames[int(kind)]) + ": " +
                    waveError("waveOutOpen", result);
    }
    g_lastError = "no stereo 44,100 Hz format was accepted (" + refusals + ")";
    if (error) *error = g_lastError.c_str();
    return false;
}

void plat_audio_play(const float* interleavedStereo, int64_t frames) {
    if (!g_audio.device) return;
    g_audio.data = reinterpret_cast<const char*>(interleavedStereo);
    if (g_audio.format == SampleFormat::pcm16) {
        g_audio.converted.resize(size_t(frames) * 2);
        for (size_t i = 0; i < g_audio.converted.size(); ++i) {
            const float v = interleavedStereo[i] * 32767.0f;
            g_audio.converted[i] = int16_t(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
        }
        g_audio.data = reinterpret_cast<const char*>(g_audio.converted.data());
    }
    g_audio.frames = frames;
    g_audio.headers.reserve(size_t(frames / kHeaderFrames + 1));
    g_audio.paused = false;
    playFrom(0);
}

void plat_audio_seek(int64_t frame) {
    if (!g_audio.device || !g_audio.data || g_audio.failed) return;
    // A paused device is handed nothing: winmm counts what it passes on to the sound server
    // as played, paused or not, so the held position would creep on.
    if (g_audio.paused) {
        resetTo(frame);
        g_audio.unwritten = true;
    } else {
        playFrom(frame);
    }
}

void plat_audio_pause(bool paused) {
    if (!g_audio.device || paused == g_audio.paused || g_audio.failed) return;
    // A paused device keeps its position; playing goes on from there.
    g_audio.paused = paused;
    if (!paused && g_audio.unwritten) playFrom(g_audio.start);
    if (g_audio.failed) return;
    const MMRESULT result = paused ? waveOutPause(g_audio.device) : waveOutRestart(g_audio.device);
    if (result != MMSYSERR_NOERROR) audioFailed(paused ? "waveOutPause" : "waveOutRestart", result);
}

bool plat_audio_position_samples(int64_t* samples) {
    if (!g_audio.device || g_audio.failed) return false;
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    const MMRESULT result = waveOutGetPosition(g_audio.device, &time, sizeof(time));
    if (result != MMSYSERR_NOERROR) {
        // An unplugged USB or Bluetooth device: it does not come back within the show.
        audioFailed("waveOutGetPosition", result);
        return false;
    }
    // The device may answer in another unit than the one asked for.
    switch (time.wType) {
        case TIME_SAMPLES: *samples = g_audio.start + int64_t(time.u.sample); return true;
        case TIME_MS: *samples = g_audio.start + int64_t(time.u.ms) * kSampleRate / 1000; return true;
        case TIME_BYTES: *samples = g_audio.start + int64_t(time.u.cb) / g_audio.frameBytes; return true;
        default: *samples = g_audio.start; return true;
    }
}

void plat_advise_large_block(void*, size_t) {
    // Large pages on Windows need a privilege the show does not ask for: the default pages do.
}

namespace {

// ---- Files ----

std::string g_openedPath;  // UTF-8

bool isRelative(const std::wstring& path) {
    return !(path.size() >= 2 && path[1] == L':') && !(!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring systemFolder(UINT (WINAPI *folder)(LPWSTR, UINT)) {
    wchar_t path[MAX_PATH] = {};
    const UINT n = folder(path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(path) + L"\\" : std::wstring();
}

// Where a relative name is looked for, in OpenFile's order: the executable's folder, the
// current folder, the system folder, the Windows folder, then the folders of PATH; with
// no limit on the length of a path.
std::vector<std::wstring> searchFolders() {
    std::vector<std::wstring> folders = {widen(plat_executable_dir()), L""};
    folders.push_back(systemFolder(GetSystemDirectoryW));
    folders.push_back(systemFolder(GetWindowsDirectoryW));
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(length, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), length));
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find(L';', from);
        if (to == std::wstring::npos) to = path.size();
        std::wstring folder = path.substr(from, to - from);
        if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        if (!folder.empty()) folders.push_back(folder);
        from = to + 1;
    }
    return folders;
}

HANDLE openForReading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Opens `path` (UTF-8): a relative one along the search folders. The full name of the file
// opened lands in g_openedPath.
HANDLE openFile(const char* path) {
    std::wstring name = widen(path);
    for (wchar_t& c : name)
        if (c == L'/') c = L'\\';
    if (!isRelative(name)) {
        HANDLE file = openForReading(name);
        if (file != INVALID_HANDLE_VALUE) g_openedPath = path;
        return file;
    }
    for (const std::wstring& folder : searchFolders()) {
        HANDLE file = openForReading(folder + name);
        if (file == INVALID_HANDLE_VALUE) continue;
        wchar_t full[32768];
        const DWORD n = GetFullPathNameW((folder + name).c_str(), 32768, full, nullptr);
        g_openedPath = n > 0 && n < 32768 ? narrow(full) : narrow((folder + name).c_str());
        return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

const char* plat_executable_dir() {
    static std::string dir;
    if (dir.empty()) {
        // The longest path Windows has (32,767 characters), in any script.
        std::vector<wchar_t> path(32768);
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        const std::string full = n > 0 && n < path.size() ? narrow(path.data()) : std::string();
        const size_t slash = full.find_last_of("\\/");
        dir = slash == std::string::npos ? ".\\" : full.substr(0, slash + 1);
    }
    return dir.c_str();
}

bool plat_read_file(const char* path, void* buffer, size_t capacity, size_t* bytesRead) {
    HANDLE file = openFile(path);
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

const char* plat_opened_path() { return g_openedPath.c_str(); }

void plat_set_command_line(int, char**) {
    // Windows keeps the command line as one text already.
}

const char* plat_command_line() { return GetCommandLineA(); }

void plat_set_truncating_conversions() {
    // Float-to-integer conversions use the truncating SSE cvtt* instructions on both x86-64
    // and the i686 build (compiled for SSE2 arithmetic), so there is nothing to switch.
}
