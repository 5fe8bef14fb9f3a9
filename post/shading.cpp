/*
 * Runs the deferred shading pass into shadingTarget: sets the fog exponent by uniform location,
 * binds the multisample G-buffer attachments and the Common block, and draws one full-screen quad.
 */
#include "post/shading.h"

#include "gpu/program.h"
#include "platform/gl.h"
#include "post/post_pass.h"
#include "post/post_variables.h"
#include "view/camera.h"
#include "view/frame_targets.h"

namespace {

ShaderProgram shadingProgram;

constexpr int kFogExponentLocation = 8;

}  // namespace

void buildShadingProgram() {
    buildEmbeddedProgram(&shadingProgram, {"common_functions.glsl", "common_noise.glsl", "common_hg_sdf.glsl",
                                           "common_uniforms.glsl", "pp_shading.glsl"});
}

void shadeGBuffer() {
    beginPass(&shadingTarget);
    // beginPass has already cleared the target, so without the program the pass leaves it cleared.
    if (!useProgram(&shadingProgram)) return;
    glUniform1f(kFogExponentLocation, postVariables.fogExponent);
    // The G-buffer attachments sit on the units of their own index (albedo 0 .. depth 5).
    for (int i = kGBufferAlbedo; i <= kGBufferDepth; ++i) bindTextureMultisample(i, texture(&gbufferTarget, i));
    bindCommon();
    drawFullScreenQuad();
    unbindCommon();
}
