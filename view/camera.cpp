#include "view/camera.h"

#include "platform/gl.h"
#include "runtime/runtime.h"
#include "view/frame_state.h"
#include "view/show_variables.h"
#include "view/render_size.h"

CameraKey cameraKeys[kCameraKeyCount];

namespace {

// position, up, target. Keys 8, 11 and 25 are fillers that no track selects.
const CameraKey kCameraKeyData[kCameraKeyCount] = {
    {{100, 100, 100}, {0, 1, 0}, {0, 100, 100}},
    {{200, 200, 200}, {0, 1, 0}, {0, 200, 200}},
    {{0, 120, -160}, {0, 1, 0}, {0.980009f, 120.010796f, -159.80133f}},
    {{-5068.5576f, -494.07587f, -3112.3337f}, {0, 1, 0}, {-5069.411f, -493.76053f, -3111.9194f}},
    {{-52.90563f, -79.45643f, 0.562937f}, {0, 1, 0}, {-51.9107f, -79.3558f, 0.562937f}},
    {{-230.86705f, -134.5684f, -449.92212f}, {0, 1, 0}, {-230.50163f, -133.89352f, -449.281f}},
    {{-53.983208f, -98.92924f, -6.034328f}, {0, 1, 0}, {-52.999416f, -98.750984f, -6.014649f}},
    {{-4707.449f, 4984.0005f, -61651.555f}, {0, 1, 0}, {-4707.005f, 4983.961f, -61650.656f}},
    {{0.447059f, 0.564706f, 0.603922f}, {1, 0, 0}, {0, 0, 0}},
    {{19.212547f, -78.93877f, 0.894327f}, {0, 1, 0}, {20.181261f, -78.69059f, 0.894327f}},
    {{-3.138394f, 214.54048f, -21.722376f}, {0, 1, 0}, {-3.139452f, 213.54652f, -21.612602f}},
    {{0.447059f, 0.564706f, 0.603922f}, {1, 0, 0}, {0, 0, 0}},
    {{82441.89f, 7060.8555f, -18219.457f}, {0, 1, 0}, {82442.06f, 7059.871f, -18219.465f}},
    {{-4877.2065f, 4222.0654f, -1418.6588f}, {0, 1, 0}, {-4876.2285f, 4222.161f, -1418.4728f}},
    {{5822.133f, 14452.517f, 48260.01f}, {0, 1, 0}, {5823.054f, 14452.289f, 48259.695f}},
    {{1974.8481f, 794.84735f, -10205.743f}, {0, 1, 0}, {1975.7565f, 794.5664f, -10205.433f}},
    {{-41.738853f, -104.96545f, 541.3557f}, {0, 1, 0}, {-41.747112f, -104.36494f, 540.5561f}},
    {{320.82355f, -195.90137f, -64.74602f}, {0, 1, 0}, {320.5316f, -194.94902f, -64.65758f}},
    {{30.71677f, 116.30882f, 1998.5858f}, {0, 1, 0}, {30.76456f, 116.428215f, 1999.5774f}},
    {{126.51847f, 159.7095f, 1626.1333f}, {0, 1, 0}, {126.62138f, 160.57399f, 1626.6252f}},
    {{-195.43288f, -185.58665f, 270.68372f}, {0, 1, 0}, {-195.52577f, -185.47166f, 269.6947f}},
    {{-3.666709f, -226.85995f, -22.464642f}, {0, 1, 0}, {-3.630337f, -225.86494f, -22.371668f}},
    {{12394.882f, 3953.0444f, -578.36707f}, {0, 1, 0}, {12395.798f, 3952.6455f, -578.327f}},
    {{-39.32561f, -241.01193f, -1.282022f}, {0, 1, 0}, {-39.42544f, -240.01692f, -1.281722f}},
    {{-10507.531f, 5162.3735f, -65506.254f}, {0, 1, 0}, {-10506.648f, 5162.462f, -65505.79f}},
    {{0.447059f, 0.564706f, 0.603922f}, {1, 0, 0}, {0, 0, 0}},
    {{2.829139f, 755.2967f, 3385.6133f}, {0, 1, 0}, {2.937197f, 755.0136f, 3386.5662f}},
    {{-64.52081f, 155.02747f, 3641.5513f}, {0, 1, 0}, {-64.42029f, 155.8544f, 3642.1045f}},
    {{-4147.587f, 3554.1475f, -3119.6082f}, {0, 1, 0}, {-4146.6284f, 3554.348f, -3119.403f}},
    {{46.113483f, 999.3434f, 3399.8828f}, {0, 1, 0}, {46.09894f, 998.95013f, 3400.802f}},
    {{11666.954f, 4250.198f, -577.8042f}, {0, 1, 0}, {11667.934f, 4250.0444f, -577.6797f}},
    {{249.21655f, 865.5418f, 4001.1406f}, {0, 1, 0}, {249.05138f, 865.53876f, 4002.1267f}},
    {{43.071236f, 516.9715f, 14633.799f}, {0, 1, 0}, {42.89953f, 517.2815f, 14634.733f}},
};

template <typename T>
void put(size_t offset, const T& value) {
    memCopy(frameState.common + offset, &value, sizeof(T));
}

}  // namespace

void buildCameraKeys() {
    for (int k = 0; k < kCameraKeyCount; ++k) cameraKeys[k] = kCameraKeyData[k];
}

int cameraKeyIndex(float value) {
    const int k = truncateToInt(value);
    return k >= 0 && k < kCameraKeyCount ? k : -1;
}

FrameCamera keyCamera(int key, const Vec3& offset) {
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
    s.camera = kKeepCamera;
}

bool updateCamera(Mat4* view, Mat4* projection) {
    FrameState& s = frameState;
    const CameraKey* key = s.camera.key;
    if (!key) return false;
    // The eye moves along the key's axes; the aim stays the key's.
    const CameraBasis basis = cameraBasis(key->position, key->target, key->up);
    s.eye = moveAlong(basis, key->position, s.camera.offset);
    s.target = key->target;
    s.up = key->up;
    *view = viewMatrix(basis, s.eye);
    *projection = perspective(s.fov, s.aspect, s.nearPlane, s.farPlane);
    return true;
}

void writeCommonImage(const Mat4& view, const Mat4& projection) {
    const FrameState& s = frameState;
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
    glBindBuffer(GL_UNIFORM_BUFFER, s.commonBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, kCommonBytes, s.common);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void createCommonBuffer() {
    glGenBuffers(1, &frameState.commonBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kCommonBytes, frameState.common, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void bindCommon() { glBindBufferBase(GL_UNIFORM_BUFFER, kCommonBinding, frameState.commonBuffer); }

void unbindCommon() { glBindBufferBase(GL_UNIFORM_BUFFER, kCommonBinding, 0); }
