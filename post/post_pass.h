// post_pass.h: what the image-space passes of the post-processing chain share.
//
//   beginPass(target)        binds the target for drawing, sets its viewport and clears its
//                            colour attachments.
//   bindTexture2D(unit, tex), bindTextureMultisample(unit, tex)
//                            bind a texture to a texture unit.
//   drawFullScreenQuad()     draws frameState.quadMesh as triangles.
//   letterboxBand(pictureHeight, fraction, &y0, &h)  the first row and row count of the
//                            band of the picture its image fills (fraction of its height).
//   rowsReadForBand(height, &first, &end)  the rows [first, end) of an image `height` rows
//                            tall that reach the screen when the final pass reads it at its
//                            UV: the band of frameState.letterbox widened by the reach of the
//                            FXAA taps, plus the row a bilinear read takes either side. The
//                            passes whose images only the final pass reads draw these rows
//                            alone; the others never reach the window.
//   drawFullScreenQuadRows(width, first, end)  drawFullScreenQuad over the rows [first, end)
//                            of a target `width` pixels wide (nothing when end <= first);
//                            the other rows keep what they held. Inside a scissor box the
//                            caller set, the whole quad is drawn through that box instead.
#pragma once
#include <cstdint>

struct RenderTarget;

void beginPass(const RenderTarget* target);
void bindTexture2D(int unit, uint32_t texture);
void bindTextureMultisample(int unit, uint32_t texture);
void drawFullScreenQuad();
void letterboxBand(int pictureHeight, float fraction, int* firstRow, int* rows);
void rowsReadForBand(int height, int* first, int* end);
void drawFullScreenQuadRows(int width, int first, int end);
