// post_chain.h: from the G-buffer to the picture in the window.
//
//   createPostPrograms()  builds the post-processing programs (start-up).
//   renderPostChain()     shading, depth of field, bloom, flares, final pass and FXAA into
//                         the window; called once per frame after the scene is drawn.
#pragma once

void createPostPrograms();
void renderPostChain();
