// vesmarika-flock-timing: what the ship scene's flock and silhouettes cost on this machine,
// run by hand.
//
// Builds the flock (512 particles) and the silhouettes on the ship scene's height source,
// places the camera from the tracks at show time T, and prints the medians of N frames of:
// the flock's ten simulation steps, its draw into the G-buffer, and the silhouettes' draw
// into the forward target; each finished with glFinish. The first frame (the driver
// compiles programs lazily there) is measured apart. Wall and process CPU time (all driver
// threads) are both printed: the machine is shared, so quote medians and allow a factor
// of two. With --close the camera stands 1500 units beside the row of silhouettes
// (about where the landscape puts them) instead, so they fill a good part of the
// picture; the share of the picture they cover is read back once and printed.
//
//   usage: vesmarika-flock-timing [--size WxH] [--time T] [--frames N] [--close]
#include "passes/flock.h"
#include "passes/mesh.h"
#include "passes/silhouettes.h"
#include "passes/sprite_frames.h"
#include "platform/gl.h"
#include "scenes/show.h"
#include "sync/sync.h"
#include "timing_costs.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/show_variables.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int32_t kShipSlots[kSilhouetteSlots] = {1, 1, 1, -1, 1, 1, -1, -1, 0, -1};
const Vec3 kFlockCentre(14691.9365f, 8000.0f, 3687.2f);
constexpr int kFlockStepsPerFrame = 10;

// Beside the middle of the row of silhouettes, level with the ground there (the
// landscape's slope and ring put it near y 5800 at the plane origin), looking across it,
// with the projection values as set.
void placeCloseCamera() {
    const float* origin = silhouettePlacement.planeOriginAndScale;
    const Vec3 middle(origin[0], 5850.0f, origin[2] - 5.0f * silhouettePlacement.dirAndStep[3]);
    const FrameState& s = frameState;
    useFreeCamera(FreeCamera{.eye = middle + Vec3(1500.0f, 100.0f, 0.0f), .target = middle, .up = Vec3(0.0f, 1.0f, 0.0f),
                             .fov = s.fov, .aspect = s.aspect, .nearPlane = s.nearPlane, .farPlane = s.farPlane});
}

// The frame's camera and Common block as the ship scene would have them at `seconds`
// (the tracks' camera), or the close camera.
void placeCamera(double seconds, bool close) {
    updateSyncVariables(seconds);
    frameState.camera = trackCamera();
    frameState.showTime = showVariables.time;
    frameState.realTime = float(seconds);
    frameState.nearPlane = 10.0f;
    frameState.farPlane = 8000000.0f;
    if (close) placeCloseCamera();
    frameState.sunDirection = Vec3(0.0f, 1.5f, 0.7f);
    normalize(frameState.sunDirection);
    updateCommon();
}

// The share of the forward target's pixels the last silhouette draw covered (a one-off
// read-back for this report; the show never reads anything back).
double coveredShare(int width, int height) {
    GLuint resolved = 0, framebuffer = 0;
    glGenRenderbuffers(1, &resolved);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, forwardTarget.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<float> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &resolved);
    size_t covered = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > 0.0f;
    return double(covered) / double(size_t(width) * size_t(height));
}

}  // namespace

int main(int argc, char** argv) {
    TimingOptions options = {1280, 720, 9, 240.0};
    bool close = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--close")) { close = true; continue; }
        if (readTimingOption(argc, argv, &i, &options)) continue;
        std::fprintf(stderr, "usage: vesmarika-flock-timing [--size WxH] [--time T] [--frames N] [--close]\n");
        return 2;
    }
    const int width = options.width, height = options.height, frames = options.frames;
    const double seconds = options.seconds;
    openTimingWindow(width, height);
    initSync();
    ShowVariables& v = showVariables;
    const SyncBinding bindings[] = {
        {"cam_idx", &v.cameraIndex, 0}, {"cam_fov", &frameState.fov, 70.0f}, {"cam_xoff", &v.cameraOffset.x, 0},
        {"cam_yoff", &v.cameraOffset.y, 0}, {"cam_zoff", &v.cameraOffset.z, 0}, {"time", &v.time, 0},
    };
    bindSyncVariables(bindings);

    Flock* flock = nullptr;
    SilhouetteRenderer* silhouettes = nullptr;
    const Cost startUp = measure([&] {
        createSpriteFrames();
        flock = createFlock(512, kFlockCentre);
        silhouettes = createSilhouettes("terrain_zoft_heightmap.glsl", spriteFrames48, spriteFrames56, kShipSlots);
    });
    syncPlaybackFlag = 1;

    auto step = [&] {
        for (int i = 0; i < kFlockStepsPerFrame; ++i) simulateFlock(flock, 1.0f / 60.0f, 500.0f, 0.3f, 0.41f, 0.39f);
    };
    auto drawPoints = [&] {
        bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
        setViewport(&gbufferTarget);
        drawFlock(flock);
    };
    auto drawBillboards = [&] {
        bindRenderTarget(&forwardTarget, GL_FRAMEBUFFER);
        setViewport(&forwardTarget);
        drawSilhouettes(silhouettes, 0);
    };
    placeCamera(seconds, close);
    const Cost first = measure([&] {
        step();
        drawPoints();
        drawBillboards();
    });
    std::vector<Cost> steps, points, billboards;
    for (int i = 0; i < frames; ++i) {
        placeCamera(seconds + i / 30.0, close);
        bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        steps.push_back(measure(step));
        points.push_back(measure(drawPoints));
        billboards.push_back(measure(drawBillboards));
    }
    const Cost s = median(steps), p = median(points), b = median(billboards);
    const double covered = coveredShare(width, height);
    std::printf("start-up (sprite frames, flock, silhouette program): %.0f ms wall, %.0f ms cpu\n", startUp.wallMs,
                startUp.cpuMs);
    std::printf("first frame (lazy compile): %.0f ms wall, %.0f ms cpu\n", first.wallMs, first.cpuMs);
    std::printf("%dx%d at %.2f s, medians of %d frames:\n", width, height, seconds, frames);
    std::printf("  flock, %d steps: %.2f ms wall, %.2f ms cpu\n", kFlockStepsPerFrame, s.wallMs, s.cpuMs);
    std::printf("  flock draw:      %.2f ms wall, %.2f ms cpu\n", p.wallMs, p.cpuMs);
    std::printf("  silhouettes:     %.2f ms wall, %.2f ms cpu (covering %.3f%% of the picture)\n", b.wallMs,
                b.cpuMs, covered * 100.0);
    unbindRenderTarget();
    return 0;
}
