// vesmarika-terrain-timing: what a scene's terrain or its SDF objects cost on this machine,
// run by hand.
//
// Prints the scene's start-up (program builds and texture bakes), the bake of its
// generated textures alone, the first draw (the driver compiles the programs lazily there)
// and the median of N passes at show time T (camera, sun and scene values from the
// tracks), each pass finished with glFinish: the scene's terrain, or with --objects its
// SDF objects alone into the cleared G-buffer. Wall and process CPU time (all driver
// threads) are both printed: the machine is shared, so quote medians and allow a factor
// of two.
//
//   usage: vesmarika-terrain-timing [--size WxH] [--time T] [--frames N] [--scene I] [--objects]
//          (the coast, scene 6, by default)
#include "frame/console.h"
#include "frame/show_main.h"
#include "frame/window.h"
#include "passes/mesh.h"
#include "passes/sdf_object.h"
#include "passes/terrain.h"
#include "passes/textures.h"
#include "platform/gl.h"
#include "scenes/camera.h"
#include "scenes/frame_state.h"
#include "scenes/frame_targets.h"
#include "scenes/scene_registry.h"
#include "scenes/show_variables.h"
#include "sync/sync.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

struct Cost {
    double wallMs, cpuMs;
};

double cpuNowMs() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

template <typename F>
Cost measure(F work) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = cpuNowMs();
    work();
    glFinish();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
            cpuNowMs() - cpu};
}

enum class Pass { kTerrain, kObjects };

// One pass of `scene` at show time `seconds`, as the frame composition draws it.
void drawScenePass(const Scene& scene, Pass pass, double seconds) {
    updateSyncVariablesAt(seconds);
    const FrameState saved = frameState;
    frameState.showTime = showVariables.time;
    frameState.realTime = float(seconds);
    scene.prepareCallback();
    updateCommon();
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (pass == Pass::kTerrain && scene.terrain) drawTerrain(scene.terrain);
    for (uint32_t i = 0; pass == Pass::kObjects && i < scene.objectCount; ++i) drawSdfObject(&scene.objects[i], 0);
    frameState = saved;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1280, height = 720, frames = 5, sceneIndex = 6;
    double seconds = 30.0;
    Pass pass = Pass::kTerrain;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (!std::strcmp(argv[i], "--objects")) { pass = Pass::kObjects; continue; }
        if (valued && !std::strcmp(argv[i], "--size") && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
            continue;
        }
        if (valued && !std::strcmp(argv[i], "--time")) { seconds = std::atof(argv[++i]); continue; }
        if (valued && !std::strcmp(argv[i], "--frames")) { frames = std::max(1, std::atoi(argv[++i])); continue; }
        if (valued && !std::strcmp(argv[i], "--scene") && findSceneModule(std::atoi(argv[i + 1]))) {
            sceneIndex = std::atoi(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "usage: vesmarika-terrain-timing [--size WxH] [--time T] [--frames N] [--scene I] "
                             "[--objects]\n");
        return 2;
    }
    initConsoleStreams();
    showWindow = createWindow(width, height, false);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    buildCameraKeys();
    createFrameTargets(width, height);
    frameState.aspect = float(width) / float(height);
    frameState.nearPlane = 0.1f;
    frameState.farPlane = 5000.0f;
    frameState.quadMesh = createQuadMesh();
    createCommonBuffer();
    initSync();
    ShowVariables& v = showVariables;
    bindSyncVariable("cam_idx", &v.cameraIndex);
    bindSyncVariable("cam_xoff", &v.cameraOffset.x);
    bindSyncVariable("cam_yoff", &v.cameraOffset.y);
    bindSyncVariable("cam_zoff", &v.cameraOffset.z);
    bindSyncVariable("time", &v.time);
    bindSyncVariable("cam_fov", &frameState.fov);
    createTileTexture();
    syncPlaybackFlag = 1;

    const SceneModule& module = *findSceneModule(sceneIndex);
    const Scene& scene = *module.scene;
    const Cost startUp = measure(module.startUp);
    const Cost bake = measure([&] {
        if (scene.terrain) generateTerrainTextures(scene.terrain);
    });
    const Cost first = measure([&] { drawScenePass(scene, pass, seconds); });
    std::vector<Cost> passes;
    for (int i = 0; i < frames; ++i) passes.push_back(measure([&] { drawScenePass(scene, pass, seconds); }));
    auto median = [&](double Cost::*field) {
        std::vector<double> values;
        for (const Cost& c : passes) values.push_back(c.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const char* passName = pass == Pass::kTerrain ? "terrain" : "objects";
    std::printf("scene %d start-up (programs and bakes): %.0f ms wall, %.0f ms cpu\n", sceneIndex, startUp.wallMs,
                startUp.cpuMs);
    std::printf("generated textures bake alone: %.0f ms wall, %.0f ms cpu\n", bake.wallMs, bake.cpuMs);
    std::printf("first %s pass (lazy compile): %.0f ms wall, %.0f ms cpu\n", passName, first.wallMs, first.cpuMs);
    std::printf("%s pass %dx%d at %.2f s, median of %d: %.0f ms wall, %.0f ms cpu\n", passName, width, height, seconds,
                frames, median(&Cost::wallMs), median(&Cost::cpuMs));
    return 0;
}
