// silhouettes.h: dark, fogged animals walking across a terrain in the distance.
//
// Each silhouette is a billboard that needs no camera: the full-screen quad is stood on
// the terrain's height function, tilted along the ground normal, squashed into one
// vertical plane and masked by a blend of two walk-cycle frames (sprite_frames.h). It is
// drawn into the forward target; the final pass lays the forward alpha over the picture.
// Billboard i (2..9) stands 436 units along -z from the plane origin (slh_x, -8, slh_z),
// 302 units square, swaying +-50 units with the show time.
//
//   createSilhouettes(heightSource, frameSet0, frameSet1, slots)  a renderer standing on the
//       height source (an embedded file that either defines SPECIAL_TERRAIN and
//       fTerrain(p, normal, quality, rawHeight), the vertical distance from p down to the
//       ground, or provides terrain(xz) and tnormal(xz)); frame set 0 and 1 are arrays of
//       8 texture names (copied); slots[10] per billboard index: -1 none, else the frame
//       set. Builds its program. The first call binds the sync variables slh_x and slh_z
//       (start values 13838.861 and 5336.492).
//   buildSilhouetteProgram(renderer)  (re)builds the billboard program from
//       "common_uniforms.glsl", "common_noise.glsl", "common_functions.glsl", the height
//       source and "silhouette_render.glsl"; terrains that carry silhouettes call it when
//       they rebuild their own.
//   drawSilhouettes(renderer, texture0)  per frame, with the forward target bound and the
//       Common block uploaded: texture0 on unit 0, then one quad per billboard 2..9 whose
//       slot is 0 or 1 (indices 0 and 1 are never drawn). With a = 6 * realTime and
//       f = trunc(a + i), frames f mod n and (f mod n) + 1 mod n (n = 8 for set 0, 7 for
//       set 1) go to units 10 and 11, blended by the fraction of a. Depth test and writes
//       stay on, blending off: the alpha goes to the target as is.
//
// Main thread only, with the show's GL context current. Nothing is allocated per frame.
#pragma once
#include "gpu/program.h"

#include <cstdint>

constexpr int kSilhouetteSlots = 10;
constexpr int kFirstDrawnSilhouette = 2;
constexpr int kSilhouetteFrames = 8;

// Uniform locations and texture units of "silhouette_render.glsl".
enum SilhouetteUniform {
    kSilhouettePlaneOriginAndScale = 2,
    kSilhouetteDirAndStep = 3,
    kSilhouetteIndex = 4,
    kSilhouetteAnimationMix = 5,
    kSilhouetteFrameUnit = 10,  // this frame on 10, the next on 11
};

struct SilhouetteRenderer {
    ShaderProgram program;
    const char* heightSourceName;
    uint32_t frameSets[2][kSilhouetteFrames];
    int32_t slots[kSilhouetteSlots];
};

// Shared by every renderer: (slh_x, -8, slh_z, half size) and (direction, spacing).
struct SilhouettePlacement {
    float planeOriginAndScale[4];
    float dirAndStep[4];
};
extern SilhouettePlacement silhouettePlacement;

SilhouetteRenderer* createSilhouettes(const char* heightSourceName, const uint32_t* frameSet0,
                                      const uint32_t* frameSet1, const int32_t* slots);
void buildSilhouetteProgram(SilhouetteRenderer* renderer);
void drawSilhouettes(const SilhouetteRenderer* renderer, uint32_t texture0);
