/*
 * Creates the frame's render targets at the render size and records that size. The targets are
 * module globals that passes read directly, and frameState points at two of them.
 * createFrameTargets can run again at a new size: it destroys whatever exists first, then
 * rebuilds. The G-buffer is created before the forward target because the forward target borrows
 * its depth texture.
 */
#include "view/frame_targets.h"

#include "platform/gl.h"
#include "view/frame_state.h"
#include "view/render_size.h"

#include <initializer_list>

RenderTarget gbufferTarget;
RenderTarget forwardTarget;
RenderTarget textTarget;
RenderTarget shadingTarget;
RenderTarget brightTarget;
RenderTarget sunDepthTarget;
RenderTarget finalTarget;
RenderTarget pictureTarget;

// Six attachments: five colour formats followed by a depth texture. Multisampling is used only
// when four samples are asked for.
void createGBuffer(RenderTarget* target, int w, int h, GBufferSamples samples) {
    const TextureFormat formats[] = {
        {GL_RGB16F, GL_RGB, GL_FLOAT, w, h},
        {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, w, h},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, w, h},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, w, h},
        {GL_R16F, GL_RED, GL_HALF_FLOAT, w, h},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h},
    };
    // All six formats share the target's size w × h.
    createRenderTarget(target, {.width = w,
                                .height = h,
                                .formats = formats,
                                .count = 6,
                                .multisample = samples == kGBufferFourSamples});
}

void createFrameTargets(int w, int h) {
    // The globals are set before any target is made, so they always match the targets being built.
    renderWidth = w;
    renderHeight = h;
    // Made again at another size: the old ones go first (the forward target's depth is the
    // G-buffer's, deleted with either).
    for (RenderTarget* target : {&forwardTarget, &gbufferTarget, &textTarget, &shadingTarget, &brightTarget,
                                 &sunDepthTarget, &finalTarget, &pictureTarget})
        if (target->textures) destroyRenderTarget(target);
    const TextureFormat forward[] = {
        {GL_RGBA32F, GL_RGBA, GL_FLOAT, w, h},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h},
    };
    // The text target is twice the render size in each direction.
    const TextureFormat text[] = {{GL_RGBA32F, GL_RGBA, GL_FLOAT, 2 * w, 2 * h}};
    const TextureFormat shading[] = {
        {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, w, h},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, w, h},
        {GL_R32F, GL_RED, GL_FLOAT, w, h},
    };
    const TextureFormat bright[] = {{GL_RGB16F, GL_RGB, GL_FLOAT, w, h}};
    // The sun's depth map stays at 1024 × 1024 whatever the render size.
    const TextureFormat sunDepth[] = {{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1024, 1024}};
    const TextureFormat final[] = {{GL_RGB32F, GL_RGB, GL_FLOAT, w, h}};
    const TextureFormat picture[] = {{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h}};

    // Must precede the forward target, whose depth is taken from this one.
    createGBuffer(&gbufferTarget, w, h, kGBufferFourSamples);
    createRenderTarget(&forwardTarget, {.width = w,
                                        .height = h,
                                        .formats = forward,
                                        .count = 2,
                                        .multisample = true,
                                        .sharedDepth = depthTexture(&gbufferTarget)});
    createRenderTarget(&textTarget, {.width = 2 * w, .height = 2 * h, .formats = text});
    createRenderTarget(&shadingTarget, {.width = w, .height = h, .formats = shading, .count = 3});
    createRenderTarget(&brightTarget, {.width = w, .height = h, .formats = bright, .mipmaps = true});
    createRenderTarget(&sunDepthTarget, {.width = 1024, .height = 1024, .formats = sunDepth});
    createRenderTarget(&finalTarget, {.width = w, .height = h, .formats = final});
    createRenderTarget(&pictureTarget, {.width = w, .height = h, .formats = picture});
    // The targets are globals at fixed addresses, so these pointers stay valid across rebuilds.
    frameState.gbufferTarget = &gbufferTarget;
    frameState.sunDepthTarget = &sunDepthTarget;
}
