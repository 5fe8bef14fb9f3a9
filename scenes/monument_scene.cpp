// The monument scene: a tower block on an endless plain that sinks and springs back up
// every two seconds. The show's tracks never select it; scene_idx 7 shows it.
//
// initMonumentScene builds its wire entry (an empty set: the phone wires' force source
// with nothing to move, settled for 56000 steps all the same, which costs nothing) and the
// terrain, and fills monumentScene. It renders with the start-up projection (near 0.1,
// far 5000), the cam_fov field of view and its own sun; its prepare callback only makes
// sure the frame's camera can see the tower (below).
#include "passes/terrain.h"
#include "passes/wires.h"
#include "scenes/scene.h"
#include "view/camera.h"
#include "view/frame_state.h"

Scene monumentScene;

namespace {

Terrain* monumentTerrain;
WireEntry monumentWires;

const WireBundle kWireGroups[] = {
    {{kWireBall, Vec3(-700.0f, 600.0f, 4000.0f), Vec3(), 0.0f, 0, nullptr},
     {kWireBall, Vec3(700.0f, 800.0f, 4000.0f), Vec3(), 0.0f, 0, nullptr}, 0, 12.0f},
};
constexpr int32_t kStepsPerFrame = 20;
constexpr int32_t kSettleSteps = 56000;
constexpr float kSettleStep = 0.09f;

// The tracks never pick this scene, so the camera key they hold when it is shown usually
// stands kilometres away, beyond the 5000 far plane, where only the sky shows. Such a key is
// replaced by a view from the plain in front of the tower, raised above the ground and
// looking up at it.
constexpr int kTowerView = 16;
const Vec3 kTowerViewOffset(0.0f, 200.0f, 0.0f);

void prepareMonument() {
    if (const CameraKey* key = frameState.camera.key) {
        const Vec3& eye = key->position;
        if (eye.x * eye.x + eye.y * eye.y + eye.z * eye.z < frameState.farPlane * frameState.farPlane) return;
    }
    frameState.camera = keyCamera(kTowerView, kTowerViewOffset);
}

}  // namespace

void initMonumentScene() {
    monumentWires = createWireEntry({.bundles = kWireGroups,
                                     .bundleCount = 1,
                                     .simulation = {.forceSource = "wires_phone.glsl"},
                                     .fogType = kWireFogSky,
                                     .iterations = kStepsPerFrame,
                                     .settleSteps = kSettleSteps,
                                     .settleStep = kSettleStep});

    monumentTerrain = createTerrain({.mainSource = "terrain_monument.glsl"});
    generateTerrainTextures(monumentTerrain);

    monumentScene = Scene{.prepareCallback = prepareMonument,
                          .wires = &monumentWires,
                          .wireCount = 1,
                          .terrain = monumentTerrain,
                          .ownCameraKey = kTowerView};
}
