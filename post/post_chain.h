// post_chain.h: from the G-buffer to the picture in the window.
//
//   createPostPrograms()  builds the post-processing programs (start-up).
//   startUpPostChain()    the chain's whole start-up in its order: bloom with 3 levels,
//                         lens textures, the programs, the noise texture (which continues
//                         the random generator the lens point sets left), depth of field,
//                         lens flares, the lens painting. Needs the frame targets, the quad
//                         and the Common buffer.
//   resizePostChain()     every target of the chain again at the render size, the lens
//                         textures painted again; the programs stay as they are.
//   renderPostChain()     shading, depth of field, bloom, flares, final pass and FXAA into
//                         the window; called once per frame after the scene is drawn.
#pragma once

void createPostPrograms();
void startUpPostChain();
void resizePostChain();
void renderPostChain();
