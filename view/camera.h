// camera.h: the camera keyframes, the camera rig and the Common uniform block.
//
// The rig places the eye at one of 33 fixed keys (no interpolation: cam_idx jumps between
// them) and shifts it along the camera's own axes by the cam_xoff/yoff/zoff offsets
// without re-aiming it; cam_fov is frameState.fov. Once per frame updateCommon writes the
// 520-byte image of the Common block in frameState.common and uploads it.
//
//   buildCameraKeys()         fills cameraKeys (a module initialiser, before start-up).
//   cameraKeyIndex(v)         the key a cam_idx value selects (truncated), -1 for none:
//                             7.9 -> 7, -0.5 -> 0, -1.5 / 33 / NaN -> -1.
//   updateCamera(&view, &projection)  moves frameState's eye/target/up to the selected key
//                             plus offsets and fills both matrices; returns false and
//                             leaves everything unchanged when no key is selected. When
//                             frameState.sceneCamera is set (a scene that no key frames
//                             sets it in its prepare callback), that key is taken as it
//                             is, whatever cam_idx and the offsets say.
//   writeCommonImage(view, projection)  fills frameState.common from the matrices and the
//                             frame values (no GL); bytes 456..519 are never touched.
//   updateCommon()            updateCamera, writeCommonImage, upload. With no key selected
//                             the unchanged camera of frameState is used, so the block is
//                             always complete.
//   createCommonBuffer()      the uniform buffer (520 bytes, GL_STREAM_DRAW), start-up.
//   bindCommon(), unbindCommon()  binding point 10 to the buffer / to nothing; bracket
//                             every draw or dispatch whose program reads Common.
#pragma once
#include "view/math.h"

struct CameraKey {
    Vec3 position;  // the eye
    Vec3 up;
    Vec3 target;    // one unit from the eye: the viewing direction
};

constexpr int kCameraKeyCount = 33;
extern CameraKey cameraKeys[kCameraKeyCount];

void buildCameraKeys();
int cameraKeyIndex(float value);
bool updateCamera(Mat4* view, Mat4* projection);
void writeCommonImage(const Mat4& view, const Mat4& projection);
void updateCommon();
void createCommonBuffer();
void bindCommon();
void unbindCommon();
