// The reminder: a black pillar under a lamp, a scene the shipped tracks never select.
//
// initReminderScene builds the reminder terrain (no generated textures) and fills
// reminderScene: a prepare callback and the terrain. The prepare callback fixes fov 45,
// near 1 and far 100000, turns the sun to normalize(0.088, 1.5, 0.2) (it lights the sky
// and the fog; the terrain's own lamp lights the pillar and the ground), makes the terrain
// program current with the tile texture on unit 1, and frames the pillar with a camera of
// its own: no camera key sees it (they stand inside it, under its ground or kilometres
// away), so whatever cam_idx says when the scene is forced, the pillar is in view (only an
// override, the capture's --camera, looks elsewhere).
#include "passes/terrain.h"
#include "scenes/scene.h"
#include "view/camera.h"
#include "view/frame_state.h"

Scene reminderScene;

namespace {

Terrain* reminderTerrain;
CameraKey reminderView;

// Low in front of the pillar and a little to its side, looking up at it past the pool of
// lamplight on the ground.
const Vec3 kViewEye(1000.0f, -50.0f, -3460.0f);
const Vec3 kViewAim(0.0f, -335.0f, 0.0f);

void prepareReminder() {
    frameState.fov = 45.0f;
    frameState.farPlane = 100000.0f;
    frameState.nearPlane = 1.0f;
    frameState.sunDirection = Vec3(0.088f, 1.5f, 0.2f);
    normalize(frameState.sunDirection);
    frameState.camera = FrameCamera{&reminderView, Vec3(0.0f)};
    bindTerrainProgram(reminderTerrain);
}

}  // namespace

void initReminderScene() {
    reminderTerrain = createTerrain({.mainSource = "terrain_reminder.glsl"});
    Vec3 forward = kViewAim - kViewEye;
    normalize(forward);
    reminderView = CameraKey{kViewEye, Vec3(0.0f, 1.0f, 0.0f), kViewEye + forward};
    reminderScene = Scene{.prepareCallback = prepareReminder, .terrain = reminderTerrain};
}
