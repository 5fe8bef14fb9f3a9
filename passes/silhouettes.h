// silhouettes.h: the walking animal billboards that stand on a terrain.
//
//   buildSilhouetteProgram(renderer)  (re)builds the billboard program; terrains that carry
//                                     silhouettes call it whenever they rebuild their own.
#pragma once

struct SilhouetteRenderer;

void buildSilhouetteProgram(SilhouetteRenderer* renderer);
