// show.h: the scene table and the per-frame composition.
//
//   initShow()        start-up: binds the show-wide tracks, sets the camera defaults,
//                     creates the frame targets, the full-screen quad and the Common
//                     buffer, then runs every module's start-up in a fixed order.
//   renderScene()     once per frame after the sync update: frame times, the scene that
//                     scene_idx picks (drawScene), then the post chain (always, also when
//                     no scene was drawn).
//   drawScene(scene)  one scene into the G-buffer, the text target and the forward target;
//                     frameState is restored afterwards, so a scene's changes last one frame.
//   sceneTable        the eight scenes by index, filled by initShow from the scene
//                     registry (scene_registry.h); a slot without a module holds an empty
//                     scene.
//   overrideScene(i)  from now on renderScene draws scene i whatever scene_idx says (an
//                     index out of range is reported as scene_idx's would be); -1, the
//                     default, follows scene_idx again. For looking at scenes the tracks
//                     never select.
//   selectScene(v)    the scene a scene_idx value picks (truncated toward zero); null, with
//                     "renderScene: unknown sceneIndex %d" printed, when there is none.
//   clampShowDelta(previous, current)  the simulation time step: the change of the show
//                     clock, at least 0 and at most 0.1 (0 for a NaN clock).
//   stepShowClock(&clock, time)  the step for a frame at show time `time`: 0 on the first
//                     frame, then clampShowDelta from the previous frame's time.
#pragma once
#include "scenes/scene.h"

constexpr int kSceneCount = 8;
constexpr float kLetterbox = 0.74f;
constexpr float kMaxShowDelta = 0.1f;

struct ShowClock {
    float previous;
    bool started;
};

extern Scene* sceneTable[kSceneCount];

void initShow();
void renderScene();
void drawScene(const Scene& scene);
Scene* selectScene(float sceneIndex);
void overrideScene(int sceneIndex);
float clampShowDelta(float previous, float current);
float stepShowClock(ShowClock* clock, float time);
