// mothership_scene.h: the mothership against its night sky.
//
//   initMothershipScene()  start-up: builds the sky-only terrain and the ship object (room
//                          for three placements, one used: a 640 x 240 x 320 box at the
//                          origin; 150 march steps, step scale 0.9, the ship render source)
//                          and fills mothershipScene.
//   mothershipScene        the scene record. Its prepare callback sets the sun to
//                          normalize(2.026, 0.507, 0), near 15.05, far 10000, and gives the
//                          ship program uScale 18 with uOptimize 1 (the shading pass lights
//                          the ship; only entering box faces are discarded).
#pragma once
#include "scenes/scene.h"

extern Scene mothershipScene;

void initMothershipScene();
