/*
 * Runs the show. startUpProgram opens the window, seeds the random generator, renders and starts
 * the song, and prepares sync and the scenes. showMain then calls runFrame until frameLoopRunning
 * is cleared, and finally shuts the sync device and the system down. Two clocks feed each frame:
 * the performance-counter clock drives the scene and the end check, and the song position drives
 * the sync variables. A virtual clock set before start-up replaces both. The key table is refilled
 * by every message pump, so keyPressed reports only what the latest pump saw.
 */
#include "app/show_main.h"

#include "gpu/window.h"
#include "music/song_player.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "sync/sync.h"

bool frameLoopRunning = false;
int64_t timeBaseFrequency = 1;
int64_t timeBaseStart = 0;

namespace {

// One byte per virtual-key code, cleared and refilled by each pumpMessages.
uint8_t g_keyPressed[256];
// Not owned: it points at the caller's seconds value, which is read afresh on every clock query.
const double* g_virtualClock = nullptr;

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

}  // namespace

double elapsedSeconds() {
    if (g_virtualClock) return *g_virtualClock;
    // Counter ticks since start-up divided by ticks per second: with a frequency of 10,000,000 and
    // 25,000,000 ticks elapsed, this gives 2.5 seconds.
    return double(plat_counter() - timeBaseStart) / double(timeBaseFrequency);
}

double musicSeconds() {
    if (g_virtualClock) return *g_virtualClock;
    return songPositionSeconds();
}

void setVirtualClock(const double* seconds) { g_virtualClock = seconds; }

const double* virtualClock() { return g_virtualClock; }

void pumpMessages() {
    for (uint8_t& key : g_keyPressed) key = 0;
    bool quit = false;
    plat_pump(&quit, g_keyPressed);
    if (quit) frameLoopRunning = false;
}

// The mask keeps any int inside the table: 0x11B reads the entry for 27, the escape code.
int keyPressed(int virtualKey) { return g_keyPressed[virtualKey & 0xFF]; }

void swapBuffers() { plat_swap(); }

void startUpProgram(int width, int height, WindowMode mode) {
    printMessage("m i r v o.%d", 1);
    printMessage("demo: %s\n", "VESMARIKA");
    plat_set_truncating_conversions();

    // The time base and the random seed are taken as the window is opened; a virtual
    // clock makes the seed fixed too, so a capture repeats exactly.
    timeBaseFrequency = plat_counter_frequency();
    timeBaseStart = plat_counter();
    // The cast keeps the counter's low 32 bits as the seed.
    setRandomSeed(g_virtualClock ? 0 : uint32_t(timeBaseStart));
    showWindow = createWindow(width, height, mode);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    swapBuffers();
    frameLoopRunning = true;

    plat_show_cursor(false);
    printTextReport();

    glViewport(0, 0, windowWidth, windowHeight);
    glCullFace(GL_BACK);  // culling itself stays off; this only sets the mode
    glEnable(GL_DEPTH_TEST);

    renderSong();
    initSync();
    initShow();
    warmUpScenes();
    startSongPlayback();
    syncPlaybackFlag = 1;
}

void renderFrame() {
    const double realTime = elapsedSeconds();
    // Clearing the flag does not cut this frame short: the scene is still rendered, and runFrame
    // still presents it before the loop exits.
    if (realTime > kShowLengthSeconds) frameLoopRunning = false;
    pumpMessages();
    // Sync follows the music clock while the scene gets real time; both read the virtual clock
    // when one is set.
    updateSyncVariables(musicSeconds());
    renderScene(float(realTime));
    if (keyPressed(kVirtualKeyEscape)) frameLoopRunning = false;
}

void runFrame() {
    renderFrame();
    swapBuffers();
}

void shutDownProgram() {
    shutdownSync();
    system_cleanup();
}

int showMain(int argc, char** argv) {
    // Arguments are split but change nothing: the show always runs the same way.
    (void)argc;
    (void)argv;
    startUpProgram(kShowWidth, kShowHeight, kFullScreen);
    // The flag is tested after each frame, so at least one frame always runs.
    do {
        runFrame();
    } while (frameLoopRunning);
    shutDownProgram();
    return 0;
}
