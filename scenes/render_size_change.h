// render_size_change.h: drawing the frame at another size while the show runs.
//
//   setRenderSize(w, h)  every render-sized target made again at w x h: the frame targets,
//                     the post chain's (the lens textures painted again) and the text
//                     font's glyphs, and the camera's aspect; the programs, the
//                     simulations and every other state stay. Nothing when the size is already w x h. The targets' creation
//                     is not reported on the console (the start-up reported it). Costs
//                     about a frame's time: the adaptive size changes it rarely.
#pragma once

void setRenderSize(int width, int height);
