// show.h: the scene table and the per-frame composition.
//
//   initShow()        start-up: binds the show-wide tracks, sets the camera defaults,
//                     startUpFrame at window size, then runs every module's start-up in
//                     a fixed order.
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
// The show's history without drawing: the wires and the flock carry their state from frame
// to frame, so a frame's picture depends on every frame before it. At F frames a second
// the show's frame k comes at music time showFrameTime(k, F) = k / F; a capture or a seek
// steps the frames before the one it wants exactly as the show steps them (the tracks at
// the frame's time, the frame clocks, the simulations of the scene the frame would draw:
// scene_idx's, or the override), and draws only the frames it wants. A frame's pixels then
// depend only on its time and F.
//   showFrameTime(k, F)  k / F, the music time of frame k.
//   showFramesBefore(t, F)  how many frames come before music time t (finite): the first
//                     k with showFrameTime(k, F) >= t.
//   stepSimulations(t)  one frame at music time t without drawing it: the sync update at t,
//                     the frame clocks (realTime = t), simulateScene of the frame's scene.
//   startSimulationHistory(F, checkpoints)  the simulations as they are now (right
//                     after start-up) become the state before frame 0 of a history at F
//                     frames a second, and are kept, so that a later seek can go back to
//                     them. Makes the GPU copies of every state it will keep at once: the
//                     start, the latest seek, and `checkpoints` checkpoints (at most
//                     kMostCheckpoints; each as big as the simulations' state, 4.3 MB).
//   seekSimulations(t)  brings the simulations to where the history has them just before
//                     its frame at music time t: after every frame showFrameTime(k, F) < t,
//                     stepped in order. Call it before each frame drawn (the sync update at
//                     t, renderScene): the frame drawn at a time on the grid is the
//                     history's own and counts as stepped; a frame off the grid, a time
//                     repeated or one earlier than the frames stepped sends the next seek
//                     back to the latest state kept not after t, from where it steps
//                     again: the one kept at the latest seek, a checkpoint, or the start.
//                     Checkpoints are the state after every kCheckpointSeconds of frames,
//                     kept as the history first steps past them, so a seek back within
//                     them steps at most that long. Before
//                     startSimulationHistory it does nothing.
//   leaveSimulationHistory()  the frames drawn from now on until the next seek are not
//                     the history's (a window playing at the pace its frames come, each
//                     stepping the simulations by its own time step): the next seek goes
//                     back to a kept state instead of stepping on from them.
//   forgetSimulationHistoryFrom(t)  the frames from music time t on are no longer what
//                     the history stepped (their tracks or programs changed): the states
//                     kept after them are dropped, and the next seek past t steps again
//                     from an earlier one.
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
//   selectScene(v)    the scene a scene_idx value picks (truncated toward zero); null, with
//                     "renderScene: unknown sceneIndex %d" printed, when there is none.
//   clampShowDelta(previous, current)  the simulation time step: the change of the show
//                     clock, at least 0 and at most 0.1 (0 for a NaN clock).
//   stepShowClock(&clock, time)  the step for a frame at show time `time`: 0 on the first
//                     frame, then clampShowDelta from the previous frame's time.
#pragma once
#include "scenes/scene.h"
#include "view/camera.h"

#include <optional>

#include <cstdint>

constexpr int kSceneCount = 8;
constexpr float kLetterbox = 0.74f;
constexpr float kMaxShowDelta = 0.1f;
constexpr double kHistoryFramesPerSecond = 30;  // the capture's and the director's history
constexpr double kCheckpointSeconds = 5;
constexpr int kMostCheckpoints = 720;  // an hour of show

struct FrameTimings {
    double sceneMs;
    double postMs;
};

struct ShowClock {
    float previous;
    bool started;
};

extern Scene* sceneTable[kSceneCount];

void initShow();
void startUpFrame(int width, int height);
void renderScene(float realTime);
void drawScene(const Scene& scene);
void simulateScene(const Scene& scene);
double showFrameTime(int64_t frame, double framesPerSecond);
int64_t showFramesBefore(double time, double framesPerSecond);
void stepSimulations(double musicTime);
void startSimulationHistory(double framesPerSecond, int checkpoints);
void seekSimulations(double time);
void leaveSimulationHistory();
void forgetSimulationHistoryFrom(double time);
void warmUpScenes();
void setFrameTimings(FrameTimings* timings);
Scene* selectScene(float sceneIndex);
void overrideScene(int sceneIndex);
void overrideCamera(std::optional<FrameCamera> camera);
float clampShowDelta(float previous, float current);
float stepShowClock(ShowClock* clock, float time);
