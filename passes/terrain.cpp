// Start-up scaffold: the terrain passes replace this file.
#include "passes/terrain.h"

void drawTerrain(Terrain*) {}
