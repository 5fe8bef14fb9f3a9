// depth_of_field.h: the hexagonal-aperture depth-of-field blur, second step of the chain.
//
// The radial distance becomes a circle of confusion in pixels (|distance - dof_plane| /
// dof_scale, at most dof_coc); three one-sided line blurs at 90, -150 and -30 degrees, each
// step as long as the pixel's own circle and dof_n samples long, make the hexagon in two
// passes. Samples with a smaller circle than the centre's are skipped.
//
//   createDepthOfField()        builds the mask and blur programs and the three targets at
//                               window size, and binds dof_plane, dof_coc, dof_scale, dof_n
//                               (start-up).
//   resizeDepthOfField()        the three targets again at the render size (a new size).
//   applyDepthOfField(colour, distance)  runs the three passes on those textures; with
//                               dof_n at most 1 they would give back the colour exactly, so
//                               they are skipped and the colour texture is the result.
//   depthOfFieldTexture()       the result of the last applyDepthOfField (R11F_G11F_B10F,
//                               window size): dofResultTarget's texture or that colour.
#pragma once
#include <cstdint>

struct DepthOfFieldVariables {
    float plane = 2000.0f;  // dof_plane: focus distance in world units of radial distance
    float maxCoc = 3.0f;    // dof_coc: largest circle of confusion in pixels
    float scale = 2400.0f;  // dof_scale: distance from the focus that gives one pixel
    float samples = 1.0f;   // dof_n: samples per line blur, truncated
};

extern DepthOfFieldVariables depthOfFieldVariables;

void createDepthOfField();
void resizeDepthOfField();
void applyDepthOfField(uint32_t colourTexture, uint32_t distanceTexture);
uint32_t depthOfFieldTexture();
