// Start-up scaffold: the post-processing chain replaces this file. Until then the
// G-buffer's albedo is resolved straight into the window.
#include "post/post_chain.h"

#include "platform/gl.h"
#include "scenes/frame_targets.h"

void createPostPrograms() {}

void renderPostChain() {
    bindRenderTarget(&gbufferTarget, GL_READ_FRAMEBUFFER);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, gbufferTarget.width, gbufferTarget.height, 0, 0, gbufferTarget.width,
                      gbufferTarget.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
