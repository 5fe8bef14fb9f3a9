// coast_scene.h: the coast, the scene that opens and closes the show.
//
//   initCoastScene()  start-up: builds the coast terrain and bakes its two textures (the
//                     height field, mirrored-repeat; the bump pattern, repeat), binds the
//                     sync variables coast_sun_x, bump_sz and bump_h, and fills coastScene.
//   coastScene        the scene record: only a prepare callback and the terrain. Its prepare
//                     callback fixes fov 45, near 40, far 1000000 (the cam_fov track has no
//                     effect here), turns the sun to normalize(coast_sun_x, 1.5, 0.7) and
//                     sets the terrain program's uniforms.
#pragma once
#include "scenes/scene.h"

extern Scene coastScene;

void initCoastScene();
