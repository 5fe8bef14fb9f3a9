// post_pass.h: what the image-space passes of the post-processing chain share.
//
//   beginPass(target)        binds the target for drawing, sets its viewport and clears its
//                            colour attachments.
//   bindTexture2D(unit, tex), bindTextureMultisample(unit, tex)
//                            bind a texture to a texture unit.
//   drawFullScreenQuad()     draws frameState.quadMesh as triangles.
#pragma once
#include <cstdint>

struct RenderTarget;

void beginPass(const RenderTarget* target);
void bindTexture2D(int unit, uint32_t texture);
void bindTextureMultisample(int unit, uint32_t texture);
void drawFullScreenQuad();
