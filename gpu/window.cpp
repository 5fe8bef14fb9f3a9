/*
 * Opens the show's window and GL context, fills the global GL function-pointer slots from the
 * entry-point tables, and can send driver errors to the console. createWindow sets the order: it
 * makes the platform requests for a debug or headless context, opens the window, rejects a context
 * below its version checks, then calls loadGlFunctions and, if reportGlErrors was called first,
 * startErrorReport. Each name goes through getGlProc. It falls back from the platform's context
 * lookup to the GL library, then drops any name that driverOffers finds missing from the context's
 * version or extensions. windowWidth and windowHeight are shared state, rewritten from the
 * platform when the window opens and on updateWindowSize.
 */
#include "gpu/window.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "runtime/console.h"

#include <cstdint>
#include <cstring>
#include <span>

// Set to the size createWindow was asked for, then overwritten with the size the platform reports.
int windowWidth = 0;
int windowHeight = 0;
// Stays 0, the window's own framebuffer, unless other code assigns it.
unsigned windowFramebuffer = 0;
WindowRecord showWindow = {};

// Each table row becomes a global pointer named glSlot_ followed by the name, null until
// loadGlFunctions fills it.
#define GL_DEFINE_ENTRY_POINT(type, name, version, extension) type glSlot_##name = nullptr;
GL_ENTRY_POINT_TABLE(GL_DEFINE_ENTRY_POINT)
GL_EXTRA_ENTRY_POINT_TABLE(GL_DEFINE_ENTRY_POINT)
#undef GL_DEFINE_ENTRY_POINT

namespace {

// One row per GL name: where its resolved pointer is stored, and what the context must provide for
// the name to count as present.
struct EntryPoint {
    const char* name;
    void** slot;
    int version;            // major * 10 + minor of the first GL version with the name
    const char* extension;  // or the extension that brings it
};

#define GL_ENTRY_POINT_ROW(type, name, version, extension) \
    {#name, reinterpret_cast<void**>(&glSlot_##name), version, extension},
// Built from the same table macros as the slots, so each row's slot pointer refers to the matching
// global defined above.
const EntryPoint kEntryPoints[] = {GL_ENTRY_POINT_TABLE(GL_ENTRY_POINT_ROW)};
const EntryPoint kExtraEntryPoints[] = {GL_EXTRA_ENTRY_POINT_TABLE(GL_ENTRY_POINT_ROW)};
#undef GL_ENTRY_POINT_ROW
// Adding or removing a row in the main table breaks the build until this count is changed to
// match.
static_assert(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]) == 59, "the entry-point table has 59 names");

// Reads the first digit and the digit after the dot, so "4.6.0 ..." gives 46. A null string, or
// one that does not start with a digit and a dot, gives 0, which is below every table version and
// below createWindow's minimum.
int contextVersion() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!text || text[0] < '0' || text[0] > '9' || text[1] != '.') return 0;
    return (text[0] - '0') * 10 + (text[2] - '0');
}

// Queries the driver on every call with no caching, so each extension-gated lookup walks the whole
// extension list by index.
bool hasExtension(const char* extension) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name && std::strcmp(name, extension) == 0) return true;
    }
    return false;
}

// GLX hands out a dispatch stub for any name, so a pointer alone proves nothing:
// a table name exists only when the context's version or extensions bring it.
bool driverOffers(const char* name) {
    // The first row whose name matches decides the result; a name in neither table is let through.
    for (const auto& table : {std::span<const EntryPoint>(kEntryPoints), std::span<const EntryPoint>(kExtraEntryPoints)}) {
        for (const EntryPoint& entry : table) {
            if (std::strcmp(entry.name, name) != 0) continue;
            // A row gated by an extension is judged by that extension alone, not by the context
            // version.
            if (entry.extension) return hasExtension(entry.extension);
            return contextVersion() >= entry.version;
        }
    }
    return true;
}

// The small values 0 to 3 and -1 count as no pointer; any other value is taken as an address.
bool isFailureValue(void* p) {
    const intptr_t v = reinterpret_cast<intptr_t>(p);
    return v == 0 || v == 1 || v == 2 || v == 3 || v == -1;
}

constexpr const char* kDriverAdvice =
    "Install the graphics card maker's current driver. On a laptop with two graphics chips, "
    "run the show on the high-performance one (its driver's control panel can choose it).";

// Set by reportGlErrors; createWindow reads it twice, for the context request and for installing
// the callback.
bool errorReportWanted = false;
// Counts driver errors and also the one-off failure to install the callback.
int errorsReported = 0;

// Drops every message type but errors, on top of the filter that startErrorReport sets up.
void GLAPIENTRY reportGlError(GLenum, GLenum type, GLuint id, GLenum, GLsizei, const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR) return;
    ++errorsReported;
    printMessage("GL error: %s (id %u)", message, id);
}

// Errors only, reported on the call that caused them, so that the line lands beside the
// messages of the work that made it.
void startErrorReport() {
    // Missing debug calls count as one reported error, so glErrorsReported is nonzero when errors
    // could not be watched.
    if (!glDebugMessageCallback || !glDebugMessageControl) {
        printMessage("GL error: the driver offers no debug output; errors cannot be reported");
        ++errorsReported;
        return;
    }
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output makes the callback run inside the failing GL call, on the thread that
    // made it.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    // Order matters: the first call silences every message and the second turns errors back on. In
    // the other order nothing would stay enabled.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glDebugMessageCallback(reportGlError, nullptr);
}

// Parses "4.50 ..." into 450.
int shadingLanguageVersion() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (!text) return 0;
    int major = 0, minor = 0;
    while (*text >= '0' && *text <= '9') major = major * 10 + (*text++ - '0');
    // A version string with no dot after the major digits gives 0, which fails createWindow's GLSL
    // check.
    if (*text++ != '.') return 0;
    // At most two minor digits are read, so "4.50.1" stops at the second dot.
    for (int digits = 0; digits < 2 && *text >= '0' && *text <= '9'; ++digits) minor = minor * 10 + (*text++ - '0');
    return major * 100 + minor;
}

}  // namespace

// Resolves one name in three stages: the platform's context lookup, then the GL library, then
// driverOffers. The result is null when every lookup fails or driverOffers rejects the name.
void* getGlProc(const char* name) {
    void* p = plat_gl_proc(name);
    if (isFailureValue(p)) {
        // Some drivers answer 0..3 or -1 for failure: try the GL library itself.
        p = plat_gl_library_proc(name);
        if (isFailureValue(p)) p = nullptr;
    }
    // A pointer from either source is still checked against the context, because a non-null
    // pointer alone does not show that the driver supports the name.
    if (p && !driverOffers(name)) p = nullptr;
    return p;
}

// Overwrites every slot in both tables, writing null for each name that fails; the return value
// counts those nulls across both tables.
int loadGlFunctions() {
    int failed = 0;
    // The extra names first: glGetStringi among them reads the extensions the table needs.
    for (const auto& table : {std::span<const EntryPoint>(kExtraEntryPoints), std::span<const EntryPoint>(kEntryPoints)}) {
        for (const EntryPoint& entry : table) {
            *entry.slot = getGlProc(entry.name);
            if (!*entry.slot) ++failed;
        }
    }
    return failed;
}

// The platform requests must come before plat_open_window, because the debug and headless choices
// apply to the context it creates.
WindowRecord createWindow(int width, int height, WindowMode mode) {
    windowWidth = width;
    windowHeight = height;
    WindowRecord record{};
    record.fullScreen = mode == kFullScreen;
    plat_request_debug_context(errorReportWanted);
    plat_request_headless(mode == kHeadless);
    // The message box says what is missing and what to do, not only that it failed.
    if (!plat_open_window(width, height, record.fullScreen, "VESMARIKA"))
        fatalError("Couldn't create context: %s.\n\n%s", plat_last_error(), kDriverAdvice);
    // In full screen this replaces the requested size, so the check below compares the size asked
    // for with the desktop's.
    plat_window_size(&windowWidth, &windowHeight);  // full screen: the desktop's size
    // Both numbers come from the driver's strings: a context version below 42 or a GLSL version
    // below 450 ends the run.
    if (contextVersion() < 42 || shadingLanguageVersion() < 450) {
        fatalError("Couldn't create context: the show needs OpenGL 4.5 with GLSL 4.50; this driver offers OpenGL %s "
                   "with GLSL %s on %s.\n\n%s",
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                   reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)),
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kDriverAdvice);
    }
    if (record.fullScreen && (windowWidth != width || windowHeight != height))
        printMessage("The display cannot switch to %d x %d: the show covers the %d x %d screen", width, height,
                     windowWidth, windowHeight);
    // Resolution runs only once the context is open and its version checked, because driverOffers
    // queries that context.
    const int failed = loadGlFunctions();
    if (errorReportWanted) startErrorReport();
    if (failed > 0) printMessage("Failed to load %d GL functions.", failed);
    printMessage("Vendor         : %s\nRenderer       : %s\nOpenGL version : %s\nGLSL version   : %s\n",
                 reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                 reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    // The viewport covers the size the platform reported. One cleared frame is presented so the
    // window shows black before any scene is built.
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    plat_swap();
    record.open = true;
    return record;
}

WindowMode windowedOrHeadless() { return plat_display_available() ? kWindowed : kHeadless; }

void reportGlErrors() { errorReportWanted = true; }

void updateWindowSize() { plat_window_size(&windowWidth, &windowHeight); }

int glErrorsReported() { return errorsReported; }

// Closes through the platform, then marks the shared showWindow record as no longer open.
void system_cleanup() {
    printMessage("system_cleanup");
    plat_close_window();  // context first, then the window; SDL restores the display mode
    showWindow.open = false;
}
