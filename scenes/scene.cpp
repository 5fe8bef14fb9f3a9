#include "scenes/scene.h"

void sceneDoNothing() {}
