// show.h: the scene table and the per-frame composition.
//
//   initShow()     builds every scene, the frame targets and the post chain (start-up).
//   renderScene()  renders the scene that scene_idx picks and runs the post chain.
#pragma once

void initShow();
void renderScene();
