// camera.h: the camera keyframes, the camera rig and the Common uniform block.
//
// The rig places the eye at one of 33 fixed keys (no interpolation: cam_idx jumps between
// them) and shifts it along the camera's own axes by the cam_xoff/yoff/zoff offsets
// without re-aiming it; cam_fov is frameState.fov. Once per frame updateCommon writes the
// 520-byte image of the Common block in frameState.common and uploads it.
//
//   shippedCameraKeys         the table as built: resources/camera/keys.txt compiled in
//                             (view/camera_text.h, tools/generators/camera_compiler).
//   cameraKeys                the table the rig reads; the director and the capture's
//                             --resources may replace keys of it before or between frames.
//   buildCameraKeys()         fills cameraKeys from shippedCameraKeys (a module
//                             initialiser, before start-up).
//   cameraKeyIndex(v)         the key a cam_idx value selects (truncated), -1 for none:
//                             7.9 -> 7, -0.5 -> 0, -1.5 / 33 / NaN -> -1.
//
// The camera a frame is seen through is frameState.camera, a FrameCamera: a key and an
// offset along the key's own axes, or no key (kKeepCamera), which keeps frameState's eye,
// target and up as they were set. For each scene's frame the composition (drawScene)
// chooses it, the first of these that applies:
//   1. an override (overrideCamera in scenes/show.h; the capture's --camera K looks through
//      key K with no offsets), on every scene, whatever the tracks and the scene say;
//   2. the scene's own: a scene whose content the tracks' camera cannot see replaces it
//      in its prepare callback (the reminder always; the leviathan and the monument when
//      the key stands outside them);
//   3. the tracks: cam_idx's key moved by cam_xoff/yoff/zoff (trackCamera); an index that
//      selects no key keeps the camera as set.
// The composition restores frameState after the frame, so a scene's camera lasts for that
// frame only; no scene writes the tracks' values.
//
//   keyCamera(k, offset)      key k moved by offset; kKeepCamera when k selects no key.
//   trackCamera()             the tracks' camera: keyCamera(cameraKeyIndex(cam_idx), offsets).
//   useFreeCamera(camera)     a camera set by hand (the start-up defaults, tests, timing
//                             tools): frameState's eye, target, up and projection values,
//                             and frameState.camera = kKeepCamera so the rig keeps them.
//   updateCamera(&view, &projection)  moves frameState's eye/target/up to frameState.camera's
//                             key plus offset and fills both matrices; returns false and
//                             leaves everything unchanged when it has no key.
//   writeCommonImage(view, projection)  fills frameState.common from the matrices and the
//                             frame values (no GL); bytes 456..519 are never touched.
//   updateCommon()            updateCamera, writeCommonImage, upload. With no key the
//                             unchanged camera of frameState is used, so the block is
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

struct FrameCamera {
    const CameraKey* key;  // null: keep frameState's eye, target and up as set
    Vec3 offset;           // along the key's right, up and viewing direction
};

constexpr FrameCamera kKeepCamera = {nullptr, Vec3(0.0f)};

struct FreeCamera {
    Vec3 eye, target, up;
    float fov, aspect, nearPlane, farPlane;  // fov: full vertical angle in degrees
};

constexpr int kCameraKeyCount = 33;
extern const CameraKey shippedCameraKeys[kCameraKeyCount];
extern CameraKey cameraKeys[kCameraKeyCount];

void buildCameraKeys();
int cameraKeyIndex(float value);
FrameCamera keyCamera(int key, const Vec3& offset = Vec3(0.0f));
FrameCamera trackCamera();
void useFreeCamera(const FreeCamera& camera);
bool updateCamera(Mat4* view, Mat4* projection);
void writeCommonImage(const Mat4& view, const Mat4& projection);
void updateCommon();
void createCommonBuffer();
void bindCommon();
void unbindCommon();
