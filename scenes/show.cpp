#include "scenes/show.h"

#include "passes/mesh.h"
#include "passes/sdf_object.h"
#include "passes/sprite_frames.h"
#include "passes/terrain.h"
#include "passes/text_overlay.h"
#include "passes/textures.h"
#include "passes/wires.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "post/depth_of_field.h"
#include "post/post_chain.h"
#include "post/post_variables.h"
#include "runtime/console.h"
#include "scenes/scene_registry.h"
#include "sync/sync.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/show_variables.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for a scene whose module is not built yet: nothing to draw.
Scene emptyScene;

ShowClock showClock = {0, false};

int sceneOverride = -1;
std::optional<FrameCamera> cameraOverride;
std::optional<float> fovOverride;
FrameTimings* frameTimings = nullptr;
uint32_t unbuiltScenes = 0;  // scene table indices whose module start-up is still to run

// Milliseconds since `start` (a performance-counter value) once the GL work is done.
double finishedMsSince(int64_t start) {
    glFinish();
    return double(plat_counter() - start) * 1000.0 / double(plat_counter_frequency());
}

void bindShowVariables() {
    ShowVariables& v = showVariables;
    PostVariables& post = postVariables;
    const SyncBinding bindings[] = {
        {"bl_cnt", &post.bloomPasses, 1},
        {"bl_lumi", &post.bloomLuminance, 0.5f},
        {"bl_off", &post.bloomOffset, 0.5f},
        {"chr_abb", &post.chromaticAberration, 0},
        {"bright", &post.brightness, 0},
        {"bl_thr", &post.bloomThreshold, 1},
        {"pp_grade", &post.grade, 0},
        {"cam_idx", &v.cameraIndex, 0},
        {"scene_idx", &v.sceneIndex, 0},
        {"cam_fov", &frameState.fov, frameState.fov},  // keeps its value: the camera defaults set it
        {"cam_xoff", &v.cameraOffset.x, 0},
        {"cam_yoff", &v.cameraOffset.y, 0},
        {"cam_zoff", &v.cameraOffset.z, 0},
        {"fog_exp", &post.fogExponent, 0},
        {"choco", &v.choco, 0},
        {"txt_idx", &post.textIndex, 0},
        {"time", &v.time, 0},
    };
    bindSyncVariables(bindings);
}

void setCameraDefaults(int width, int height) {
    const float aspect = float(width) / float(height);
    useFreeCamera(FreeCamera{.eye = Vec3(0, 120, -160), .target = Vec3(0, 0, 0), .up = Vec3(0, 1, 0),
                             .fov = 70, .aspect = aspect, .nearPlane = 0.1f, .farPlane = 5000});
}

void call(SceneCallback callback) {
    if (callback) callback();
}

void bindAndClear(const RenderTarget& target, GLbitfield buffers) {
    bindRenderTarget(&target, GL_FRAMEBUFFER);
    setViewport(&target);
    glClear(buffers);
}

// The clocks of a frame: letterbox, real time, and the show time and its step from the
// time track.
void startFrameClocks(float realTime) {
    FrameState& s = frameState;
    s.letterbox = kLetterbox;
    s.realTime = realTime;
    s.showDelta = stepShowClock(&showClock, showVariables.time);
    s.showTime = showVariables.time;
}

// The scene a frame draws: the override, else the one scene_idx picks.
const Scene* frameScene() {
    return selectScene(sceneOverride >= 0 ? float(sceneOverride) : showVariables.sceneIndex);
}

}  // namespace

// By scene_idx: 0 ship, 1 reminder, 2 mothership, 3 volcanic, 4 bomber, 5 leviathan,
// 6 coast, 7 monument. initShow puts each registered scene into its slot.
Scene* sceneTable[kSceneCount] = {&emptyScene, &emptyScene, &emptyScene, &emptyScene,
                                  &emptyScene, &emptyScene, &emptyScene, &emptyScene};

void buildScene(const SceneModule& module) {
    module.startUp();
    sceneTable[module.tableIndex] = module.scene;
    unbuiltScenes &= ~(1u << module.tableIndex);
}

void initShow(int width, int height, uint32_t scenes) {
    createSpriteFrames();  // 1. the silhouettes' walk cycles (ship scene)
    bindShowVariables();  // 2.
    setCameraDefaults(width, height);  // 3.
    startUpFrame(width, height);  // 4. to 7.

    // 8. Module start-ups, in this order: the tile texture, the scenes, the post chain,
    // the text font.
    createTileTexture();
    for (int i = 0; i < sceneModuleCount; ++i) {
        if (scenes & (1u << sceneModules[i].tableIndex)) buildScene(sceneModules[i]);
        else unbuiltScenes |= 1u << sceneModules[i].tableIndex;
    }
    startUpPostChain();  // bloom, lens textures, programs, noise, depth of field, flares, lens painting
    createTextFont();
}

void startUpFrame(int width, int height) {
    createFrameTargets(width, height);
    frameState.realTime = 0;
    frameState.showTime = 0;
    frameState.showDelta = 0;
    if (!frameState.quadMesh) frameState.quadMesh = createQuadMesh();
    if (!frameState.commonBuffer) createCommonBuffer();
}

Scene* selectScene(float sceneIndex) {
    const int i = truncateToInt(sceneIndex);
    if (unsigned(i) >= unsigned(kSceneCount)) {
        printMessage("renderScene: unknown sceneIndex %d", i);
        return nullptr;
    }
    if (unbuiltScenes & (1u << i)) buildScene(*findSceneModule(i));
    return sceneTable[i];
}

uint32_t scenesOfTrack(const TrackKey* keys, int32_t keyCount) {
    // The indices a value range [low, high] truncates to, within the table: index i takes
    // [i, i + 1), and 0 takes (-1, 1) as truncation goes toward zero.
    auto span = [](float low, float high) {
        uint32_t scenes = 0;
        for (int i = 0; i < kSceneCount; ++i)
            if (low < float(i + 1) && (i == 0 ? high > -1.0f : high >= float(i))) scenes |= 1u << i;
        return scenes;
    };
    if (keyCount <= 0) return span(0.0f, 0.0f);
    uint32_t scenes = 0;
    for (int32_t k = 0; k < keyCount; ++k) {
        float low = keys[k].value, high = keys[k].value;
        if (k + 1 < keyCount && keys[k].type != kKeyStep) {  // the values on the way to the next key
            low = std::min(low, keys[k + 1].value);
            high = std::max(high, keys[k + 1].value);
        }
        scenes |= span(low, high);
    }
    return scenes;
}

void overrideScene(int sceneIndex) { sceneOverride = sceneIndex; }

void overrideCamera(std::optional<FrameCamera> camera) { cameraOverride = camera; }

void overrideFov(std::optional<float> fov) { fovOverride = fov; }

float clampShowDelta(float previous, float current) {
    const float delta = current - previous;
    if (!(delta > 0)) return 0;
    return delta > kMaxShowDelta ? kMaxShowDelta : delta;
}

float stepShowClock(ShowClock* clock, float time) {
    if (!clock->started) clock->previous = time;
    clock->started = true;
    const float delta = clampShowDelta(clock->previous, time);
    clock->previous = time;
    return delta;
}

void setFrameTimings(FrameTimings* timings) { frameTimings = timings; }

void warmUpScenes() {
    // Every draw the tracks can switch off is switched on: the title (text is drawn with the
    // fixed-function bitmap path, a program of its own), the depth of field (two samples a
    // line), and the silo door shut while a scene draws (the ship's flock flies only then)
    // but open for the post chain (the streaks are drawn only below it). The wires move only
    // with a time step, which the warm-up does not take: their programs get an empty run.
    const PostVariables post = postVariables;
    const float dofSamples = depthOfFieldVariables.samples;
    postVariables.textIndex = 1.0f;
    depthOfFieldVariables.samples = 2.0f;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    for (const Scene* scene : sceneTable) {
        for (uint32_t i = 0; i < scene->wireCount; ++i)
            warmUpWireSimulation(scene->wires[i].simulation, scene->wires[i].wireSet);
        postVariables.siloDoor = 0.0f;
        drawScene(*scene);
        postVariables.siloDoor = 1.0f;
        renderPostChain();
    }
    glDisable(GL_SCISSOR_TEST);
    postVariables = post;
    depthOfFieldVariables.samples = dofSamples;
}

void simulateScene(const Scene& scene) {
    for (uint32_t i = 0; i < scene.wireCount; ++i) {
        const WireEntry& entry = scene.wires[i];
        simulateWires(entry.simulation, entry.wireSet, frameState.showDelta, frameState.showTime, entry.iterations);
    }
    call(scene.simulateCallback);
}

void stepSimulations(double musicTime) {
    updateSyncVariables(musicTime);
    startFrameClocks(float(musicTime));
    if (const Scene* scene = frameScene()) simulateScene(*scene);
}

ShowClock showClockState() { return showClock; }

void setShowClockState(const ShowClock& clock) { showClock = clock; }

void renderScene(float realTime) {
    startFrameClocks(realTime);

    if (frameTimings) glFinish();
    const int64_t start = plat_counter();
    if (const Scene* scene = frameScene()) drawScene(*scene);
    if (frameTimings) frameTimings->sceneMs = finishedMsSince(start);
    const int64_t postStart = plat_counter();
    renderPostChain();
    if (frameTimings) frameTimings->postMs = finishedMsSince(postStart);
}

void drawScene(const Scene& scene) {
    const FrameState saved = frameState;
    // The camera, in the order view/camera.h states: the tracks', which the scene may
    // replace with its own, and an override above both.
    frameState.camera = trackCamera();
    if (fovOverride) frameState.fov = *fovOverride;
    call(scene.prepareCallback);
    if (cameraOverride) frameState.camera = *cameraOverride;
    updateCommon();
    // The simulations move before the G-buffer is bound: the steps and the tube geometry
    // are compute work that the draws below read.
    simulateScene(scene);
    for (uint32_t i = 0; i < scene.wireCount; ++i) generateWireGeometry(scene.wires[i].renderer, scene.wires[i].wireSet);

    bindAndClear(gbufferTarget, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    call(scene.drawCallback);
    if (scene.terrain) drawTerrain(scene.terrain);
    for (uint32_t i = 0; i < scene.wireCount; ++i) drawWires(scene.wires[i].renderer, scene.wires[i].wireSet);
    for (uint32_t i = 0; i < scene.objectCount; ++i) drawSdfObject(&scene.objects[i], 0.0f);

    bindAndClear(textTarget, GL_COLOR_BUFFER_BIT);
    drawShowText(truncateToInt(postVariables.textIndex));  // 1 the title, 2 the credits, else nothing

    bindAndClear(forwardTarget, GL_COLOR_BUFFER_BIT);
    call(scene.forwardCallback);
    unbindRenderTarget();
    frameState = saved;
}
