// Start-up scaffold: the silhouette pass replaces this file with the sprite frames, the
// billboard program and its drawing.
#include "passes/silhouettes.h"

void buildSilhouetteProgram(SilhouetteRenderer*) {}
