// post_pass.h: what the image-space passes of the post-processing chain share.
//
//   beginPass(target)        binds the target for drawing, sets its viewport and clears its
//                            colour attachments.
//   usePassProgram(p)        makes p current and returns true when it linked; a program
//                            that failed to build is not used and false is returned, so the
//                            pass draws nothing (the compatibility profile would otherwise
//                            draw with the fixed pipeline or with whatever program was
//                            bound). Its build message was printed once at start-up.
//   bindTexture2D(unit, tex), bindTextureMultisample(unit, tex)
//                            bind a texture to a texture unit.
//   drawFullScreenQuad()     draws frameState.quadMesh as triangles.
#pragma once
#include <cstdint>

struct RenderTarget;
struct ShaderProgram;

void beginPass(const RenderTarget* target);
bool usePassProgram(const ShaderProgram* program);
void bindTexture2D(int unit, uint32_t texture);
void bindTextureMultisample(int unit, uint32_t texture);
void drawFullScreenQuad();
