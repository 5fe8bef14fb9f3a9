// ship_scene.h: the ship scene: the fractal ship hanging huge over the zoft landscape.
//
//   initShipScene()  start-up: builds the ship object (one placement, 150 march steps,
//                    step scale 0.9, the ship render source) and the landscape terrain,
//                    fills shipScene and binds the sync variables coast_sun_x, ship_off,
//                    ship_off_y, ship_off_z, ship_rot_x, ship_rot_y and ship_rot_z.
//   shipScene        the scene record. Its prepare callback sets near 10, far 8000000, the
//                    sun normalize(coast_sun_x, 1.5, 0.7), the terrain's uFOV and
//                    iResolution, places the ship from its six tracks (ship_off_y is
//                    999999 while the ship is out of sight) and gives the ship program
//                    uScale 3801.6521 with uOptimize 0 (the ship is lit and fogged by its
//                    own program).
#pragma once
#include "scenes/scene.h"

extern Scene shipScene;

void initShipScene();
