// vesmarika-scene-timing: what one scene's frame costs on this machine, part by part, run
// by hand.
//
// Starts the show as the capture does (virtual clock, every scene built) and prints that
// start-up, then renders scene N around show time T, 30 frames a second of show time, so
// the wires step as they do in the show. A part's cost is the frame with it minus the
// frame without it: the scene is drawn whole, without its wire steps (iterations 0), without
// its wires, without its terrain and without its SDF objects, and with nothing at all (the
// post chain and the frame's fixed work). Each frame ends with glFinish; the median of N
// frames of each variant is printed, wall and process CPU time (all driver threads). The
// machine is shared: quote medians and allow a factor of two.
//
//   usage: vesmarika-scene-timing --scene N [--size WxH] [--time T] [--frames N]
#include "host/module_initialisers.h"
#include "host/host.h"
#include "passes/wires.h"
#include "platform/gl.h"
#include "runtime/console.h"
#include "scenes/show.h"
#include "sync/sync.h"
#include "timing_costs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A copy of the scene with one part taken away; the wire entries are copied too, so the
// steps can be switched off without touching the scene's own.
struct Variant {
    const char* name;
    bool wireSteps, wires, terrain, objects;
};

const Variant kVariants[] = {
    {"whole frame", true, true, true, true},
    {"without wire steps", false, true, true, true},
    {"without wires", false, false, true, true},
    {"without terrain", true, true, false, true},
    {"without SDF objects", true, true, true, false},
    {"nothing but the post chain", false, false, false, false},
};

}  // namespace

int main(int argc, char** argv) {
    TimingOptions options = {1280, 720, 5, 130.0};
    int scene = -1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && !std::strcmp(argv[i], "--scene")) { scene = std::atoi(argv[++i]); continue; }
        if (readTimingOption(argc, argv, &i, &options)) continue;
        scene = -1;
        break;
    }
    const int width = options.width, height = options.height, frames = options.frames;
    const double seconds = options.seconds;
    if (scene < 0 || scene >= kSceneCount) {
        std::fprintf(stderr, "usage: vesmarika-scene-timing --scene N [--size WxH] [--time T] [--frames N]\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static double clock = seconds;
    initConsoleStreams();
    runModuleInitialisers();
    const HostSetup setup{.width = width, .height = height, .mode = kWindowed, .virtualClock = &clock};
    const Cost startUp = measure([&] { startUpHost(setup); });
    overrideScene(scene);

    Scene& shown = *sceneTable[scene];
    const Scene whole = shown;
    std::vector<WireEntry> resting(whole.wires, whole.wires + whole.wireCount);
    for (WireEntry& entry : resting) entry.iterations = 0;
    auto frame = [&] {
        clock += 1.0 / 30.0;
        updateSyncVariables(clock);
        renderScene(float(clock));
    };
    const Cost first = measure(frame);

    std::printf("start-up of the show (every scene built): %.0f ms wall, %.0f ms cpu\n", startUp.wallMs, startUp.cpuMs);
    std::printf("first frame of scene %d (its programs were warmed at start-up): %.0f ms wall, %.0f ms cpu\n", scene, first.wallMs,
                first.cpuMs);
    for (const Variant& v : kVariants) {
        shown = whole;
        if (!v.wireSteps) shown.wires = resting.data();
        if (!v.wires) shown.wireCount = 0;
        if (!v.terrain) shown.terrain = nullptr;
        if (!v.objects) shown.objectCount = 0;
        std::vector<Cost> costs;
        for (int i = 0; i < frames; ++i) costs.push_back(measure(frame));
        const Cost m = median(costs);
        std::printf("scene %d %dx%d at %.1f s, %-28s median of %d: %6.0f ms wall, %6.0f ms cpu\n", scene, width,
                    height, seconds, v.name, frames, m.wallMs, m.cpuMs);
    }
    shown = whole;
    return 0;
}
