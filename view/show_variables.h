// show_variables.h: the show-wide animated values of the camera, the scene choice, the
// show clock and the rest of what the Common block reads, bound to their tracks by
// initShow.
//
// One program-wide record, `showVariables`. The sync update rewrites the fields before
// every frame; values used as indices are truncated toward zero where they are used. The
// field of view (cam_fov) lives in frameState.fov, the values the post chain reads in
// postVariables (post/post_variables.h).
//
//   cameraIndex   cam_idx                       camera key, 0..32 (0)
//   sceneIndex    scene_idx                     scene table index, 0..7 (0)
//   cameraOffset  cam_xoff, cam_yoff, cam_zoff  eye shift along the camera's axes (0)
//   time          time                          the show clock in seconds (0)
//   choco         choco                         written into the Common block (0)
#pragma once
#include "view/math.h"

struct ShowVariables {
    float cameraIndex;
    float sceneIndex;
    Vec3 cameraOffset;
    float time;
    float choco;
};

extern ShowVariables showVariables;
