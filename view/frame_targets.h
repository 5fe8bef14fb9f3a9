// frame_targets.h: the eight render targets every frame draws through.
//
//   createFrameTargets(w, h)  creates them in this order at render size w x h (those made
//                             before, at another size, are deleted first):
//     gbufferTarget   4-sample: albedo RGB16F, specular R11G11B10F, normal RGB16F (half),
//                     roughness-metal-emission RGB8, occlusion R16F, depth 32F
//     forwardTarget   4-sample: RGBA32F, and the G-buffer's depth
//     textTarget      2w x 2h RGBA32F
//     shadingTarget   R11G11B10F colour, RGB16F averaged normal, R32F radial distance
//     brightTarget    RGB16F with mipmaps
//     sunDepthTarget  1024 x 1024 depth only
//     finalTarget     RGB32F
//     pictureTarget   RGBA8: the finished picture, when the window shows it scaled or it is
//                     kept for reading back
//   and sets the render size (view/render_size.h) to w x h and stores the G-buffer and the
//   sun-depth target in frameState.
//   createGBuffer(t, w, h, samples)  a G-buffer of the attachments above (GBufferAttachment
//                             order) at w x h: the show's has kGBufferFourSamples; a test
//                             that reads the attachments back makes a kGBufferOneSample one.
#pragma once
#include "gpu/render_target.h"

extern RenderTarget gbufferTarget;
extern RenderTarget forwardTarget;
extern RenderTarget textTarget;
extern RenderTarget shadingTarget;
extern RenderTarget brightTarget;
extern RenderTarget sunDepthTarget;
extern RenderTarget finalTarget;
extern RenderTarget pictureTarget;

enum GBufferAttachment { kGBufferAlbedo, kGBufferSpecular, kGBufferNormal, kGBufferRME, kGBufferAO, kGBufferDepth };
enum GBufferSamples { kGBufferOneSample, kGBufferFourSamples };

void createGBuffer(RenderTarget* target, int width, int height, GBufferSamples samples);

void createFrameTargets(int width, int height);
