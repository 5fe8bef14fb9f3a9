/*
 * Keeps the editable camera key table, turns a selected key plus an offset into the frame's eye
 * and matrices, and fills and uploads the Common uniform block. A frame's camera arrives in
 * frameState.camera; updateCommon is the per-frame entry point. It first builds the matrices from
 * frameState's current eye, then lets updateCamera replace them when a key is set, and finally
 * writes every block member into frameState.common before one upload. createCommonBuffer must run
 * before updateCommon so the buffer exists.
 */
#include "view/camera.h"

#include "platform/gl.h"
#include "runtime/runtime.h"
#include "view/frame_state.h"
#include "view/show_variables.h"
#include "view/render_size.h"

CameraKey cameraKeys[kCameraKeyCount];

namespace {

template <typename T>
void put(size_t offset, const T& value) {
    // Copies the value's raw bytes at a block offset, so T must already have the std140 layout of
    // that member: a Mat4 fills 64 bytes, a float 4.
    memCopy(frameState.common + offset, &value, sizeof(T));
}

}  // namespace

void buildCameraKeys() {
    for (int k = 0; k < kCameraKeyCount; ++k) cameraKeys[k] = shippedCameraKeys[k];
}

int cameraKeyIndex(float value) {
    const int k = truncateToInt(value);
    return k >= 0 && k < kCameraKeyCount ? k : -1;
}

FrameCamera keyCamera(int key, const Vec3& offset) {
    // An out-of-range key gives no camera rather than reading outside the table.
    if (key < 0 || key >= kCameraKeyCount) return kKeepCamera;
    return FrameCamera{&cameraKeys[key], offset};
}

FrameCamera trackCamera() {
    return keyCamera(cameraKeyIndex(showVariables.cameraIndex), showVariables.cameraOffset);
}

void useFreeCamera(const FreeCamera& camera) {
    FrameState& s = frameState;
    s.eye = camera.eye;
    s.target = camera.target;
    s.up = camera.up;
    s.fov = camera.fov;
    s.aspect = camera.aspect;
    s.nearPlane = camera.nearPlane;
    s.farPlane = camera.farPlane;
    // Clearing the key stops updateCamera from overwriting the values just set.
    s.camera = kKeepCamera;
}

bool updateCamera(Mat4* view, Mat4* projection) {
    FrameState& s = frameState;
    const CameraKey* key = s.camera.key;
    if (!key) return false;
    // The eye moves along the key's axes; the aim stays the key's.
    const CameraBasis basis = cameraBasis(key->position, key->target, key->up);
    // The offset is applied along the key's own right, up and forward axes. The target is not
    // shifted, so the view direction stays the key's.
    s.eye = moveAlong(basis, key->position, s.camera.offset);
    s.target = key->target;
    s.up = key->up;
    *view = viewMatrix(basis, s.eye);
    *projection = perspective(s.fov, s.aspect, s.nearPlane, s.farPlane);
    return true;
}

void writeCommonImage(const Mat4& view, const Mat4& projection) {
    const FrameState& s = frameState;
    // Projection comes first so the product maps world points to clip space; the inverse pairs
    // give shaders the reverse mappings.
    const Mat4 worldToClip = multiply(projection, view);
    put(kCommonCameraToClip, projection);
    put(kCommonClipToCamera, inverse(projection));
    put(kCommonWorldToCamera, view);
    put(kCommonCameraToWorld, inverse(view));
    put(kCommonWorldToClip, worldToClip);
    put(kCommonClipToWorld, inverse(worldToClip));
    put(kCommonCameraPosition, Vec4(s.eye));
    put(kCommonSunPosition, Vec4(s.sunPosition));
    put(kCommonSunDirection, Vec4(s.sunDirection));
    // Packs the render size in x and y and the two clocks in z and w of one vec4.
    put(kCommonScreenSize, Vec4(float(renderWidth), float(renderHeight), s.showTime, s.realTime));
    put(kCommonFov, s.fov);
    put(kCommonChoco, showVariables.choco);
    put(kCommonDesignPixel, designPixel());
}

void updateCommon() {
    const FrameState& s = frameState;
    // Without a selected key the camera stays where the frame started.
    Mat4 view = lookAt(s.eye, s.target, s.up, Vec3(0.0f));
    Mat4 projection = perspective(s.fov, s.aspect, s.nearPlane, s.farPlane);
    updateCamera(&view, &projection);
    writeCommonImage(view, projection);
    // The buffer is unbound afterwards, so the upload leaves no uniform-buffer binding behind for
    // later code.
    glBindBuffer(GL_UNIFORM_BUFFER, s.commonBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, kCommonBytes, s.common);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void createCommonBuffer() {
    glGenBuffers(1, &frameState.commonBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    // Gives the buffer its full 520-byte size once; updateCommon later overwrites its contents
    // each frame.
    glBufferData(GL_UNIFORM_BUFFER, kCommonBytes, frameState.common, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void bindCommon() { glBindBufferBase(GL_UNIFORM_BUFFER, kCommonBinding, frameState.commonBuffer); }

void unbindCommon() { glBindBufferBase(GL_UNIFORM_BUFFER, kCommonBinding, 0); }
