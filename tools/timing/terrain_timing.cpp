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
#include "passes/mesh.h"
#include "passes/sdf_object.h"
#include "passes/terrain.h"
#include "passes/textures.h"
#include "platform/gl.h"
#include "scenes/scene_registry.h"
#include "scenes/show.h"
#include "sync/sync.h"
#include "timing_costs.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/show_variables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum class Pass { kTerrain, kObjects };

// One pass of `scene` at show time `seconds`, as the frame composition draws it.
void drawScenePass(const Scene& scene, Pass pass, double seconds) {
    updateSyncVariables(seconds);
    const FrameState saved = frameState;
    frameState.showTime = showVariables.time;
    frameState.realTime = float(seconds);
    frameState.camera = trackCamera();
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
    TimingOptions options = {1280, 720, 5, 30.0};
    int sceneIndex = 6;
    Pass pass = Pass::kTerrain;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (!std::strcmp(argv[i], "--objects")) { pass = Pass::kObjects; continue; }
        if (readTimingOption(argc, argv, &i, &options)) continue;
        if (valued && !std::strcmp(argv[i], "--scene") && findSceneModule(std::atoi(argv[i + 1]))) {
            sceneIndex = std::atoi(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "usage: vesmarika-terrain-timing [--size WxH] [--time T] [--frames N] [--scene I] "
                             "[--objects]\n");
        return 2;
    }
    const int width = options.width, height = options.height, frames = options.frames;
    const double seconds = options.seconds;
    openTimingWindow(width, height);
    frameState.nearPlane = 0.1f;
    frameState.farPlane = 5000.0f;
    initSync();
    ShowVariables& v = showVariables;
    const SyncBinding bindings[] = {
        {"cam_idx", &v.cameraIndex, 0}, {"cam_xoff", &v.cameraOffset.x, 0}, {"cam_yoff", &v.cameraOffset.y, 0},
        {"cam_zoff", &v.cameraOffset.z, 0}, {"time", &v.time, 0}, {"cam_fov", &frameState.fov, frameState.fov},
    };
    bindSyncVariables(bindings);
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
    const Cost passMedian = median(passes);
    const char* passName = pass == Pass::kTerrain ? "terrain" : "objects";
    std::printf("scene %d start-up (programs and bakes): %.0f ms wall, %.0f ms cpu\n", sceneIndex, startUp.wallMs,
                startUp.cpuMs);
    std::printf("generated textures bake alone: %.0f ms wall, %.0f ms cpu\n", bake.wallMs, bake.cpuMs);
    std::printf("first %s pass (lazy compile): %.0f ms wall, %.0f ms cpu\n", passName, first.wallMs, first.cpuMs);
    std::printf("%s pass %dx%d at %.2f s, median of %d: %.0f ms wall, %.0f ms cpu\n", passName, width, height, seconds,
                frames, passMedian.wallMs, passMedian.cpuMs);
    return 0;
}
