// show.h: the scene table and the per-frame composition.
//
//   initShow(w, h, scenes)  start-up: binds the show-wide tracks, sets the camera
//                     defaults, startUpFrame at w x h, then runs the module start-ups in a
//                     fixed order: of the scenes whose bit (1 << table index) is set in
//                     `scenes` (all by default), and of the rest of the show. A scene left
//                     out is built when selectScene first picks it (that frame pays its
//                     start-up and its programs' first use): the show leaves out the
//                     scenes its own scene_idx track never picks.
//   scenesOfTrack(keys, count)  the scenes a scene_idx track can pick, as bits (1 << index):
//                     the index of every key's value and, toward a next key that is not a
//                     step, of every value on the way; scene 0 for a track without keys.
//   startUpFrame(w, h)  what every frame draws through, at w x h: the seven frame targets,
//                     the frame clocks (realTime, showTime, showDelta) at 0, the full-screen
//                     quad and the Common buffer. The show's, the GL tests' and the timing
//                     tools' one frame start-up. Called again (another size) it makes the
//                     targets again and keeps the quad and the buffer.
//   renderScene(realTime)  once per frame after the sync update, with the real-time clock
//                     (seconds since the window opened): frame times, the scene that
//                     scene_idx picks (drawScene), then the post chain (always, also when
//                     no scene was drawn).
//   drawScene(scene)  one scene into the G-buffer, the text target and the forward target,
//                     seen through the camera view/camera.h says; frameState is restored
//                     afterwards, so a scene's changes, its camera included, last one frame.
//   simulateScene(scene)  the scene's simulations for one frame, with frameState's
//                     showDelta and showTime: its wires' steps, then its simulateCallback.
//                     drawScene runs it after the prepare callback; so does a step of the
//                     history without drawing.
//
//   stepSimulations(t)  one frame at music time t without drawing it: the sync update at t,
//                     the frame clocks (realTime = t), simulateScene of the frame's scene
//                     (scene_idx's, or the override). The simulation history's step.
//   showClockState(), setShowClockState(c)  the show clock that gives each frame its
//                     time step: read and set back with the simulations' state.
//   warmUpScenes()    draws every scene and the post chain once into a one-pixel scissor
//                     box (start-up, after initShow): the software rasteriser compiles a
//                     program, for the targets it draws into, at its first draw, so the
//                     first frames of the show would otherwise pay every compile. The
//                     draws the tracks can switch off are switched on for it (the title,
//                     the depth of field, the ship's flock, the streaks) and restored
//                     after; the clocks, the show clock's state and the simulations are
//                     left as they were (time step 0).
//   setFrameTimings(t)  while t is not null, renderScene waits for the GL work (glFinish)
//                     before the scene, between the scene and the post chain and after it,
//                     and writes the two durations in milliseconds to *t. For timing runs:
//                     the waits stall the pipeline.
//   sceneTable        the eight scenes by index, filled by initShow from the scene
//                     registry (scene_registry.h); a slot without a module holds an empty
//                     scene.
//   overrideScene(i)  from now on renderScene draws scene i whatever scene_idx says (an
//                     index out of range is reported as scene_idx's would be); -1, the
//                     default, follows scene_idx again. For looking at scenes the tracks
//                     never select.
//   overrideCamera(c)  from now on every scene is seen through camera c (keyCamera(k): key k
//                     with no offsets; kKeepCamera: the eye and target as set), whatever the
//                     tracks and the scene's own camera say; std::nullopt, the default,
//                     gives the choice back to them. For choosing a scene's camera keys by
//                     looking through each of them, and for tests that set the camera by hand.
//   overrideFov(f)    from now on every frame starts with field of view f (degrees) in place
//                     of cam_fov's value, before the scene's prepare callback (a scene with
//                     a field of view of its own keeps it, as it does over cam_fov);
//                     std::nullopt, the default, gives it back to cam_fov. With
//                     overrideCamera, the director's free camera.
//   selectScene(v)    the scene a scene_idx value picks (truncated toward zero), built
//                     first when initShow left it out; null, with
//                     "renderScene: unknown sceneIndex %d" printed, when there is none.
//   clampShowDelta(previous, current)  the simulation time step: the change of the show
//                     clock, at least 0 and at most 0.1 (0 for a NaN clock).
//   stepShowClock(&clock, time)  the step for a frame at show time `time`: 0 on the first
//                     frame, then clampShowDelta from the previous frame's time.
#pragma once
#include "scenes/scene.h"
#include "sync/track.h"
#include "view/camera.h"

#include <optional>

#include <cstdint>

constexpr int kSceneCount = 8;
constexpr float kLetterbox = 0.74f;
constexpr float kMaxShowDelta = 0.1f;
constexpr uint32_t kAllScenes = (1u << kSceneCount) - 1;

struct FrameTimings {
    double sceneMs;
    double postMs;
};

struct ShowClock {
    float previous;
    bool started;
};

extern Scene* sceneTable[kSceneCount];

void initShow(int width, int height, uint32_t scenes = kAllScenes);
uint32_t scenesOfTrack(const TrackKey* keys, int32_t keyCount);
void startUpFrame(int width, int height);
void renderScene(float realTime);
void drawScene(const Scene& scene);
void simulateScene(const Scene& scene);
void stepSimulations(double musicTime);
ShowClock showClockState();
void setShowClockState(const ShowClock& clock);
void warmUpScenes();
void setFrameTimings(FrameTimings* timings);
Scene* selectScene(float sceneIndex);
void overrideScene(int sceneIndex);
void overrideCamera(std::optional<FrameCamera> camera);
void overrideFov(std::optional<float> fov);
float clampShowDelta(float previous, float current);
float stepShowClock(ShowClock* clock, float time);
