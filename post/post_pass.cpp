#include "post/post_pass.h"

#include "gpu/render_target.h"
#include "passes/mesh.h"
#include "platform/gl.h"
#include "scenes/frame_state.h"

void beginPass(const RenderTarget* target) {
    bindRenderTarget(target, GL_FRAMEBUFFER);
    setViewport(target);
    glClear(GL_COLOR_BUFFER_BIT);
}

void bindTexture2D(int unit, uint32_t texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

void bindTextureMultisample(int unit, uint32_t texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
}

void drawFullScreenQuad() { drawMesh(frameState.quadMesh, GL_TRIANGLES); }
