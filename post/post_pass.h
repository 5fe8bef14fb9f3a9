// post_pass.h: what the image-space passes of the post-processing chain share.
//
//   buildPassProgram(p, names, count)  builds a vertex+fragment program from the embedded
//       files `names`, in order (includes first, the program source last); each text is a
//       copy that lives for the whole run. Returns whether it linked.
//   beginPass(target)        binds the target for drawing, sets its viewport and clears its
//                            colour attachments.
//   bindTexture2D(unit, tex), bindTextureMultisample(unit, tex)
//                            bind a texture to a texture unit.
//   drawFullScreenQuad()     draws frameState.quadMesh as triangles.
#pragma once
#include <cstdint>

struct RenderTarget;
struct ShaderProgram;

bool buildPassProgram(ShaderProgram* program, const char* const* names, int count);
void beginPass(const RenderTarget* target);
void bindTexture2D(int unit, uint32_t texture);
void bindTextureMultisample(int unit, uint32_t texture);
void drawFullScreenQuad();
