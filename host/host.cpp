#include "host/host.h"

#include "gpu/window.h"
#include "host/frame_size.h"
#include "music/song_player.h"
#include "passes/wires.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "sync/sync.h"

namespace {

bool g_running = false;  // cleared by the end conditions and by the quit message
int64_t g_timeBaseFrequency = 1;
int64_t g_timeBaseStart = 0;
uint8_t g_keyPressed[256];
const double* g_virtualClock = nullptr;
bool g_frameSize = false;  // the render size follows the settings (the show, the director)
int64_t g_lastPresent = 0;

void printTextReport() {
    int size = 0;
    findEmbeddedFile("hackers.txt", &size);
    printMessage("content size: %d\n", size);
    int copySize = 0;
    const char* hackers = copyEmbeddedText("hackers.txt", &copySize);
    printMessage("text: %s", hackers);
    printMessage("%d bytes = %s", copySize, hackers);
    printMessage("%s", copyEmbeddedText("greetings.txt", nullptr));
}

void pumpMessages() {
    for (uint8_t& key : g_keyPressed) key = 0;
    bool quit = false;
    plat_pump(&quit, g_keyPressed);
    if (quit) g_running = false;
}

// The window may have been resized by the pump: the final pass fits the picture into the
// window's size of this frame, and the render size follows the new picture.
void followWindowSize() {
    const int width = windowWidth, height = windowHeight;
    updateWindowSize();
    if (g_frameSize && (windowWidth != width || windowHeight != height)) frameSizeWindowResized();
}

}  // namespace

double elapsedSeconds() {
    if (g_virtualClock) return *g_virtualClock;
    return double(plat_counter() - g_timeBaseStart) / double(g_timeBaseFrequency);
}

double musicSeconds() {
    if (g_virtualClock) return *g_virtualClock;
    return songPositionSeconds();
}

int keyPressed(int virtualKey) { return g_keyPressed[virtualKey & 0xFF]; }

void presentFrame() {
    plat_swap();
    if (!g_frameSize) return;
    const int64_t now = plat_counter();
    frameSizeDrawn(double(now - g_lastPresent) / double(g_timeBaseFrequency));
    g_lastPresent = now;
}

bool hostRunning() { return g_running; }

void startUpHost(const HostSetup& setup) {
    g_virtualClock = setup.virtualClock;
    g_frameSize = setup.frameSize != nullptr;
    printMessage("m i r v o.%d", 1);
    printMessage("demo: %s\n", "VESMARIKA");
    plat_set_truncating_conversions();

    // The time base and the random seed are taken as the window is opened; a virtual
    // clock makes the seed fixed too, so a capture repeats exactly.
    g_timeBaseFrequency = plat_counter_frequency();
    g_timeBaseStart = plat_counter();
    setRandomSeed(g_virtualClock ? 0 : uint32_t(g_timeBaseStart));
    showWindow = createWindow(setup.width, setup.height, setup.mode);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    presentFrame();
    g_running = true;

    plat_show_cursor(false);
    printTextReport();

    glViewport(0, 0, windowWidth, windowHeight);
    glCullFace(GL_BACK);  // culling itself stays off; this only sets the mode
    glEnable(GL_DEPTH_TEST);

    // The song is stretched on a thread of its own while the scenes are built and warmed.
    startSongRender();
    initSync();
    int width = setup.width, height = setup.height;
    if (setup.frameSize) firstRenderSize(*setup.frameSize, &width, &height);
    settleWiresInBackground();  // the wires settle on threads while the other scenes are built
    // The show plays its own tracks from the start: a scene its scene_idx track never
    // picks is not built (unless a frame picks it after all). The director and the capture
    // pick any scene.
    uint32_t scenes = kAllScenes;
    if (!setup.virtualClock)
        if (const SyncTrack* track = getTrack(syncDevice(), "scene_idx")) scenes = scenesOfTrack(track->keys, track->keyCount);
    initShow(width, height, scenes);
    warmUpScenes();
    finishWireSettling();
    finishSongRender();
    if (setup.frameSize) {
        startFrameSize(*setup.frameSize);
        g_lastPresent = plat_counter();
    }
    startSongPlayback();
    syncPlaybackFlag = 1;
}

void renderFrame() {
    const double realTime = elapsedSeconds();
    if (realTime > kShowLengthSeconds) g_running = false;
    pumpMessages();
    followWindowSize();
    updateSyncVariables(musicSeconds());
    renderScene(float(realTime));
    if (keyPressed(kVirtualKeyEscape)) g_running = false;
}

void shutDownHost() {
    shutdownSync();
    system_cleanup();
}
