// lens_flares.h: ghosts, halo and streaks, step 5 of the chain.
//
// Ghosts and a halo mirrored through the screen centre are gathered from bloom level 0
// into a half-size image; horizontal streaks grow from the shaded image by eight passes
// of a biased blur, only below the silo_door height.
//
//   createLensFlares()    creates the half-size flare and streak targets, builds the ghost
//                         and streak programs and binds the twelve lens tracks (start-up).
//   resizeLensFlares()    the flare and streak targets again at the render size.
//   renderLensFlares(shadedColour, bloomLevels, count)  once per frame, the ghost and halo
//                         image from the bloom levels, then the streak image from the
//                         shaded colour. With fewer than one ghost, or the door at or below
//                         0, that image is cleared to black and its passes are skipped.
//   streakRows(door, height)  how many rows from the bottom of a streak image of `height`
//                         rows the streak passes draw: every row whose centre lies below
//                         the door (0 for a closed door, all from 1 up).
//   lensFlareTexture()    the ghost and halo image.
//   streakTexture()       the streak image written last.
#pragma once
#include <cstdint>

struct LensFlareVariables {
    float ghostStep = 0.147f;        // lens_ghstep: ghost spacing
    float ghostPower = 20.0f;        // lens_ghpow: ghost falloff exponent
    float haloStep = 0.031f;         // lens_haloStep: halo radius
    float haloPower = 20.0f;         // lens_ghW: halo falloff exponent
    float ghostSamples = 20.0f;      // lens_ghN: ghosts, truncated
    float streakSamples = 5.0f;      // lens_hlN: taps on each side, truncated
    float streakWeight = 0.04f;      // lens_hlW
    float streakStepScale = 30.0f;   // lens_hlStScale: tap spacing in diagonal pixels
    float streakAttenuation = 0.2f;  // lens_hlAtt
    float streakBias = 0.01f;        // lens_hlBias
    float streakYOffset = 0.07f;     // lens_hlYOff
    float streakYWeight = 0.1f;      // lens_hlYWeight
};

extern LensFlareVariables lensFlareVariables;

void createLensFlares();
void resizeLensFlares();
void renderLensFlares(uint32_t shadedColour, const uint32_t* bloomLevels, int count);
int streakRows(float door, int height);
uint32_t lensFlareTexture();
uint32_t streakTexture();
