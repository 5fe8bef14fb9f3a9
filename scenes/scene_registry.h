// scene_registry.h: the scene modules, in the order their start-ups run.
//
// Each scene module is one file, scenes/NAME_scene.cpp, that defines `Scene NAMEScene` and
// `void initNAMEScene()` (which fills the scene). Adding a scene is that file plus one row
// in the list in scene_registry.cpp; the registry declares both names itself, so a scene
// module needs no header.
//
//   sceneModules, sceneModuleCount  the rows: the scene's index in the scene table, the
//                                   scene, its start-up routine. initShow runs the start-ups
//                                   in this order and puts each scene into its slot.
//   findSceneModule(index)          the row of scene table index `index`; null when no
//                                   module is registered there.
#pragma once
#include "scenes/scene.h"

struct SceneModule {
    int32_t tableIndex;
    Scene* scene;
    SceneCallback startUp;
};

extern const SceneModule sceneModules[];
extern const int sceneModuleCount;

const SceneModule* findSceneModule(int tableIndex);
