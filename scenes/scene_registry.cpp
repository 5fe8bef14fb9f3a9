#include "scenes/scene_registry.h"

// The scene modules in start-up order: ship, leviathan, bomber, volcanic, reminder, coast,
// mothership, monument. A row: SCENE_MODULE(table index, NAMEScene, initNAMEScene).
// A new row goes into its place in that order.
#define SCENE_MODULES(SCENE_MODULE)                       \
    SCENE_MODULE(0, shipScene, initShipScene)             \
    SCENE_MODULE(5, leviathanScene, initLeviathanScene)   \
    SCENE_MODULE(4, bomberScene, initBomberScene)         \
    SCENE_MODULE(3, volcanicScene, initVolcanicScene)     \
    SCENE_MODULE(1, reminderScene, initReminderScene)     \
    SCENE_MODULE(6, coastScene, initCoastScene)           \
    SCENE_MODULE(2, mothershipScene, initMothershipScene) \
    SCENE_MODULE(7, monumentScene, initMonumentScene)     \
    /* end of the list */

#define DECLARE_SCENE_MODULE(index, scene, startUp) \
    extern Scene scene;                             \
    void startUp();
SCENE_MODULES(DECLARE_SCENE_MODULE)

#define SCENE_MODULE_ROW(index, scene, startUp) {index, &scene, startUp},
const SceneModule sceneModules[] = {SCENE_MODULES(SCENE_MODULE_ROW)};
const int sceneModuleCount = int(sizeof(sceneModules) / sizeof(sceneModules[0]));

const SceneModule* findSceneModule(int tableIndex) {
    for (const SceneModule& module : sceneModules)
        if (module.tableIndex == tableIndex) return &module;
    return nullptr;
}
