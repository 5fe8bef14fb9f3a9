// vesmarika-wire-timing: what the wire simulation costs on this machine, run by hand.
//
// Warm-up: a set the size of each warm-up the show runs at start-up (about 1,900 points for
// 56,000 steps, about 4,900 points for 16,000 steps), settled on the host as the show does
// and, with --compare, on the GPU with many steps a dispatch and with one dispatch a step.
// Per frame: the leviathan's two wire entries (its six groups, about 127,000 points) and
// the two warm-up sizes: their steps a frame, the tube geometry, and the tubes drawn into
// the window-sized G-buffer, each part finished with glFinish; medians of N frames. Wall and process CPU time (all driver
// threads) are both printed: the machine is shared, so quote medians and allow a factor of two.
//
//   usage: vesmarika-wire-timing [--size WxH] [--frames N] [--compare]
#include "passes/wires.h"
#include "platform/gl.h"
#include "scenes/show.h"
#include "timing_costs.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

WireEndpoints sphere(const Vec3& centre, float radius, int32_t seed) {
    return {kWireSphere, centre, Vec3(0.0f), radius, seed, nullptr};
}
WireEndpoints ball(const Vec3& centre, float radius, int32_t seed) {
    return {kWireBall, centre, Vec3(0.0f), radius, seed, nullptr};
}
WireEndpoints line(const Vec3& a, const Vec3& b, int32_t seed) { return {kWireSegment, a, b, 0.0f, seed, nullptr}; }

// The leviathan's groups: five on spheres around its body, one between two balls far apart.
const WireBundle kLeviathanBody[] = {
    {sphere(Vec3(0, 0, 0), 260, 1336), sphere(Vec3(0, 0, 0), 260, 22267), 512, 3},
    {sphere(Vec3(710, 190, 180), 160, 133116), sphere(Vec3(710, 190, 180), 160, 312267), 128, 3},
    {sphere(Vec3(-710, -110, 210), 210, 16), sphere(Vec3(-710, -110, 210), 230, 3127), 256, 3},
    {sphere(Vec3(-510, 180, 410), 90, 996), sphere(Vec3(-510, 180, 410), 90, 3987), 256, 3},
    {sphere(Vec3(610, -180, -10), 110, 99116), sphere(Vec3(610, -180, -10), 110, 39997), 256, 3},
};
const WireBundle kLeviathanRing[] = {{ball(Vec3(2010, 0, 0), 10, 99116), ball(Vec3(-2010, 0, 0), 10, 39997), 128, 60}};

// Sets of the warm-ups' sizes: telephone lines about 600 units long in segments of 12 and
// 32, and 48 wires about 560 units long in segments of 5.
const WireBundle kPhoneSized[] = {
    {line(Vec3(-250, 600, 3800), Vec3(-250, 600, 4200), 22231), line(Vec3(250, 800, 3800), Vec3(250, 800, 4200), 1267),
     32, 12},
    {line(Vec3(271, 730, 5300), Vec3(-90, 730, 5700), 22267), line(Vec3(271, 400, 5800), Vec3(-90, 400, 6200), 1267),
     16, 32},
};
const WireBundle kVolcanicSized[] = {
    {line(Vec3(-400, 250, 0), Vec3(400, 250, 0), 1337), line(Vec3(-100, -220, 0), Vec3(100, -220, 0), 1337), 48, 5},
};

// How a warm-up is worked: as the show does it (on the host), or on the GPU with many
// steps a dispatch, or with one dispatch a step.
enum WarmUpWay { kAsTheShow, kGpuBatched, kGpuStepwise };
const char* const kWayNames[] = {"host, as the show", "GPU, many steps a dispatch", "GPU, one dispatch a step"};

void timeWarmUp(const char* name, const WireBundle* bundles, uint32_t count, const char* source, float dt,
                int32_t steps, WarmUpWay way) {
    WireSet* set = createWireSet(bundles, count);
    WireSimulation* simulation = createWireSimulation({.forceSource = source});
    if (way != kAsTheShow) simulation->hostModel = nullptr;
    if (way == kGpuStepwise) simulation->stepsPerDispatch = 1;
    const Cost cost = measure([&] { simulateWires(simulation, set, dt, 0.0f, steps); });
    std::printf("warm-up %s: %u points, %d steps, %s: %.0f ms wall, %.0f ms cpu\n", name, set->pointCount, steps,
                kWayNames[way], cost.wallMs, cost.cpuMs);
}

struct FrameCase {
    const char* name;
    WireEntrySpec entries[2];
    int entryCount;
};

// N frames of the entries at 30 frames a second: the steps, the tubes and the draw into the
// G-buffer, timed apart; the first frame (lazy compiles) is left out of the medians.
void timeFrames(const FrameCase& c, int frames, int width, int height) {
    WireEntry entries[2] = {};
    uint32_t points = 0, bytes = 0;
    for (int k = 0; k < c.entryCount; ++k) {
        entries[k] = createWireEntry(c.entries[k]);
        points += entries[k].wireSet->pointCount;
        bytes += wireGeometryBytes(entries[k].wireSet);
    }
    std::vector<double> simulate, simulateCpu, generate, draw, drawCpu;
    for (int f = 0; f <= frames; ++f) {
        const float time = 40.0f + float(f) / 30.0f;
        const Cost s = measure([&] {
            for (int k = 0; k < c.entryCount; ++k)
                simulateWires(entries[k].simulation, entries[k].wireSet, 1.0f / 30.0f, time, entries[k].iterations);
        });
        const Cost g = measure([&] {
            for (int k = 0; k < c.entryCount; ++k) generateWireGeometry(entries[k].renderer, entries[k].wireSet);
        });
        bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
        setViewport(&gbufferTarget);
        measure([] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
        const Cost d = measure([&] {
            for (int k = 0; k < c.entryCount; ++k) drawWires(entries[k].renderer, entries[k].wireSet);
        });
        unbindRenderTarget();
        if (f == 0) continue;
        simulate.push_back(s.wallMs);
        simulateCpu.push_back(s.cpuMs);
        generate.push_back(g.wallMs);
        draw.push_back(d.wallMs);
        drawCpu.push_back(d.cpuMs);
    }
    std::printf("%s per frame: %u points, geometry %.1f MiB; median of %d at %dx%d: %d steps %.1f ms wall (%.1f ms "
                "cpu), tubes %.1f ms, draw %.1f ms wall (%.1f ms cpu)\n",
                c.name, points, bytes / 1048576.0, frames, width, height, entries[0].iterations, median(simulate),
                median(simulateCpu), median(generate), median(draw), median(drawCpu));
}

}  // namespace

int main(int argc, char** argv) {
    TimingOptions options = {1280, 720, 5, 0.0};  // the wires take no show time
    bool compare = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--compare")) { compare = true; continue; }
        if (std::strcmp(argv[i], "--time") && readTimingOption(argc, argv, &i, &options)) continue;
        std::fprintf(stderr, "usage: vesmarika-wire-timing [--size WxH] [--frames N] [--compare]\n");
        return 2;
    }
    const int width = options.width, height = options.height, frames = options.frames;
    openTimingWindow(width, height);
    useFreeCamera(FreeCamera{.eye = Vec3(0, 300, -2600), .target = Vec3(0, 0, 0), .up = Vec3(0, 1, 0),
                             .fov = 70, .aspect = frameState.aspect, .nearPlane = 0.1f, .farPlane = 5000.0f});
    updateCommon();

    for (const WarmUpWay way : {kAsTheShow, kGpuBatched, kGpuStepwise}) {
        if (way != kAsTheShow && !compare) break;
        timeWarmUp("phone-sized", kPhoneSized, 2, "wires_phone.glsl", 0.09f, 56000, way);
        timeWarmUp("volcanic-sized", kVolcanicSized, 1, "wires_standard.glsl", 0.05f, 16000, way);
    }

    // Per frame: each wire content of the show, its steps, tubes and draw.
    const FrameCase cases[] = {
        {"leviathan",
         {{.bundles = kLeviathanBody,
           .bundleCount = 5,
           .simulation = {.forceSource = "wires_center.glsl", .usesCentres = true},
           .fogType = kWireFogBlack,
           .iterations = 30},
          {.bundles = kLeviathanRing,
           .bundleCount = 1,
           .simulation = {.forceSource = "wires_center_hor.glsl", .usesCentres = true},
           .fogType = kWireFogBlack,
           .iterations = 30}},
         2},
        {"phone-sized",
         {{.bundles = kPhoneSized,
           .bundleCount = 2,
           .simulation = {.forceSource = "wires_phone.glsl"},
           .fogType = kWireFogSky,
           .iterations = 20}},
         1},
        {"volcanic-sized",
         {{.bundles = kVolcanicSized,
           .bundleCount = 1,
           .simulation = {.forceSource = "wires_standard.glsl"},
           .fogType = kWireFogVolcanic,
           .iterations = 30}},
         1},
    };
    for (const FrameCase& c : cases) timeFrames(c, frames, width, height);
    return 0;
}
