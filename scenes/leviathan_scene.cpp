// The leviathan scene: a hulk of thirteen turning rings between two end spheres, with
// five tangles of wires pushed outward from the centre and one bundle of cables strung
// along the axis from sphere to sphere. No terrain; the wires start unsettled.
//
// initLeviathanScene builds the two wire sets (tangles: points on spheres; cables: points
// in two small balls at the end spheres), their renderers (black wires) and simulations
// ("wires_center.glsl" and "wires_center_hor.glsl", 30 steps a frame each, with the centre
// buffer), the hulk object with its one instance, and fills leviathanScene. The prepare
// callback only makes sure the frame's camera stands inside the hulk (below); projection
// values and the sun stay the show's defaults.
#include "passes/sdf_object.h"
#include "passes/wires.h"
#include "scenes/scene.h"
#include "view/camera.h"
#include "view/frame_state.h"

Scene leviathanScene;

namespace {

SdfObject leviathanObject;
WireEntry leviathanWires[2];

WireEndpoints onSphere(const Vec3& centre, float radius, int32_t seed) {
    return WireEndpoints{kWireSphere, centre, Vec3(0.0f), radius, seed, nullptr};
}

WireEndpoints inBall(const Vec3& centre, float radius, int32_t seed) {
    return WireEndpoints{kWireBall, centre, Vec3(0.0f), radius, seed, nullptr};
}

// Tangles between two random sets of points on one sphere: one round the axis and four
// off to the sides.
const WireBundle kTangles[] = {
    {onSphere(Vec3(0.0f), 260.0f, 1336), onSphere(Vec3(0.0f), 260.0f, 22267), 512, 3.0f},
    {onSphere(Vec3(710.0f, 190.0f, 180.0f), 160.0f, 133116), onSphere(Vec3(710.0f, 190.0f, 180.0f), 160.0f, 312267),
     128, 3.0f},
    {onSphere(Vec3(-710.0f, -110.0f, 210.0f), 210.0f, 16), onSphere(Vec3(-710.0f, -110.0f, 210.0f), 230.0f, 3127),
     256, 3.0f},
    {onSphere(Vec3(-510.0f, 180.0f, 410.0f), 90.0f, 996), onSphere(Vec3(-510.0f, 180.0f, 410.0f), 90.0f, 3987), 256,
     3.0f},
    {onSphere(Vec3(610.0f, -180.0f, -10.0f), 110.0f, 99116), onSphere(Vec3(610.0f, -180.0f, -10.0f), 110.0f, 39997),
     256, 3.0f},
};

// Cables along the axis, from the one end sphere to the other.
const WireBundle kAxisCables[] = {
    {inBall(Vec3(2010.0f, 0.0f, 0.0f), 10.0f, 99116), inBall(Vec3(-2010.0f, 0.0f, 0.0f), 10.0f, 39997), 128, 60.0f},
};

constexpr int32_t kWireStepsPerFrame = 30;
const Vec3 kHulkHalfSize(2200.0f, 1000.0f, 1000.0f);

// The tracks never pick this scene, so whatever camera key they hold when it is shown
// usually stands kilometres outside the hulk, beyond the 5000 far plane. A key whose eye
// is outside the hulk's box is replaced by a view from inside the rings, across the
// tangle of wires round the axis and up at the ring bands.
constexpr int kInsideView = 16;

bool insideHulk(const Vec3& p) {
    return p.x > -kHulkHalfSize.x && p.x < kHulkHalfSize.x && p.y > -kHulkHalfSize.y && p.y < kHulkHalfSize.y &&
           p.z > -kHulkHalfSize.z && p.z < kHulkHalfSize.z;
}

void prepareLeviathan() {
    const CameraKey* key = frameState.camera.key;
    if (key && insideHulk(key->position)) return;
    frameState.camera = keyCamera(kInsideView);
}

}  // namespace

void initLeviathanScene() {
    leviathanWires[0] = createWireEntry({.bundles = kTangles,
                                         .bundleCount = 5,
                                         .simulation = {.forceSource = "wires_center.glsl", .usesCentres = true},
                                         .fogType = kWireFogBlack,
                                         .iterations = kWireStepsPerFrame});
    leviathanWires[1] = createWireEntry({.bundles = kAxisCables,
                                         .bundleCount = 1,
                                         .simulation = {.forceSource = "wires_center_hor.glsl", .usesCentres = true},
                                         .fogType = kWireFogBlack,
                                         .iterations = kWireStepsPerFrame});

    createSdfObject(&leviathanObject, 3, "leviathan_sdf.glsl", 150, 1.0f, "bounded_sdf_render.glsl");
    addInstance(&leviathanObject, makeSdfInstance(kHulkHalfSize, Vec3(0.0f), Vec3(0.0f), 0, Vec3(0.0f)));

    leviathanScene = Scene{.prepareCallback = prepareLeviathan,
                           .wires = leviathanWires,
                           .wireCount = 2,
                           .objects = &leviathanObject,
                           .objectCount = 1,
                           .ownCameraKey = kInsideView};
}
