// shading.h: the deferred shading pass, first step of the post-processing chain.
//
// Lights the four samples of every G-buffer pixel with one sun (GGX specular, no ambient,
// no shadows), passes pre-lit samples (emission above 0) through as their albedo, adds
// fog only while fog_exp is above 0, and resolves into shadingTarget: 0 mean colour,
// 1 mean normal (not renormalised), 2 mean radial distance from the camera.
//
//   buildShadingProgram()  builds the program (start-up, from createPostPrograms).
//   shadeGBuffer()         the pass; reads gbufferTarget and the Common block.
#pragma once

void buildShadingProgram();
void shadeGBuffer();
