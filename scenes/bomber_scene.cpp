// The bomber scene: four bombers in formation high over the telephone alley, and two
// groups of telephone wires slung across the alley between its walls.
//
// initBomberScene builds the wire set (ends placed by placeSideSnappedB for the first
// group, placeSideSnappedA for the second), its renderer (sky fog) and its simulation
// ("wires_phone.glsl", 20 steps a frame), lets the wires settle for 56000 steps of 0.09 s,
// creates the bomber object with its four instances and the telephone terrain, fills
// bomberScene and binds bomb_t. The prepare callback sets near 10 and far 100000 (the
// bombers fly 22 km up) and places the four instances along the formation, flown bomb_t
// units along -x. The sun direction stays unset (zero) in this scene.
#include "passes/sdf_object.h"
#include "passes/terrain.h"
#include "passes/wires.h"
#include "scenes/bomber_layout.h"
#include "scenes/scene.h"
#include "sync/sync.h"
#include "view/frame_state.h"

Scene bomberScene;

namespace {

SdfObject bomberObject;
WireEntry bomberWires;
float bombT;

// Wires from one side of the alley to the other: the first group sags between the walls
// around z 4000, the second fans out from one point high on the -x side down to the +x
// wall further along.
const WireBundle kBomberWireGroups[] = {
    {{kWireCustom, Vec3(-700.0f, 600.0f, 4000.0f), Vec3(0.0f), 200.0f, 22231, placeSideSnappedB},
     {kWireCustom, Vec3(700.0f, 800.0f, 4000.0f), Vec3(0.0f), 2.0f, 1267, placeSideSnappedB}, 32, 12.0f},
    {{kWireCustom, Vec3(-1.0f, 730.0f, 5500.0f), Vec3(0.0f), 2.0f, 22267, placeSideSnappedA},
     {kWireCustom, Vec3(800.0f, 400.0f, 6000.0f), Vec3(0.0f), 200.0f, 1267, placeSideSnappedA}, 16, 32.0f},
};

constexpr int32_t kWireStepsPerFrame = 20;
constexpr int32_t kWarmUpSteps = 56000;
constexpr float kWarmUpStep = 0.09f;
const Vec3 kBomberBoxHalfSize(4000.0f);

void prepareBomber() {
    frameState.farPlane = 100000.0f;
    frameState.nearPlane = 10.0f;
    for (int i = 0; i < kBomberCount; ++i) bomberObject.instances[i].position = bomberPosition(i, bombT);
}

}  // namespace

void initBomberScene() {
    bomberWires = createWireEntry({.bundles = kBomberWireGroups,
                                   .bundleCount = 2,
                                   .simulation = {.forceSource = "wires_phone.glsl"},
                                   .fogType = kWireFogSky,
                                   .iterations = kWireStepsPerFrame,
                                   .settleSteps = kWarmUpSteps,
                                   .settleStep = kWarmUpStep});

    createSdfObject(&bomberObject, kBomberCount, "bomber_sdf.glsl", 128, 1.0f, "bounded_sdf_render.glsl");
    for (int i = 0; i < kBomberCount; ++i)
        addInstance(&bomberObject, makeSdfInstance(kBomberBoxHalfSize, bomberPosition(i, 0.0f), Vec3(0.0f), i, Vec3(0.0f)));

    Terrain* terrain = createTerrain({.mainSource = "terrain_telephone.glsl"});
    generateTerrainTextures(terrain);

    bomberScene = Scene{.prepareCallback = prepareBomber,
                        .wires = &bomberWires,
                        .wireCount = 1,
                        .objects = &bomberObject,
                        .objectCount = 1,
                        .terrain = terrain};
    const SyncBinding bindings[] = {{"bomb_t", &bombT, 0.0f}};
    bindSyncVariables(bindings);
}
