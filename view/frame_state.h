// frame_state.h: the per-frame values every scene, pass and the camera rig share.
//
// One program-wide record, `frameState`. Its first member is the CPU image of the
// `Common` uniform block (std140, binding 10) that every shader reads through
// "common_uniforms.glsl"; the offsets below are that block's. The composition saves the
// whole record before a scene's frame and restores it afterwards, so what a scene changes
// (projection values, sun direction, its own camera, the moved eye) lasts for one frame only.
#pragma once
#include "view/camera.h"
#include "view/math.h"

#include <cstddef>
#include <cstdint>

struct Mesh;
struct RenderTarget;

// Byte offsets of the Common block's members in the uploaded image.
enum CommonOffset : size_t {
    kCommonCameraToClip = 0,
    kCommonClipToCamera = 64,
    kCommonWorldToCamera = 128,
    kCommonCameraToWorld = 192,
    kCommonWorldToClip = 256,
    kCommonClipToWorld = 320,
    kCommonCameraPosition = 384,
    kCommonSunPosition = 400,
    kCommonSunDirection = 416,
    kCommonScreenSize = 432,
    kCommonFov = 448,
    kCommonChoco = 452,
    kCommonDesignPixel = 456,  // render rows per row of the 720-row picture (view/render_size.h)
    kCommonReserved = 460,     // 15 zero floats, never written
    kCommonBytes = 520,
};

constexpr uint32_t kCommonBinding = 10;

struct FrameState {
    alignas(16) uint8_t common[kCommonBytes];
    Vec3 eye, target, up;
    float nearPlane, farPlane, fov, aspect;  // fov: full vertical angle in degrees (the cam_fov variable)
    float letterbox;                         // fraction of the window height the picture fills
    float realTime, showTime, showDelta;
    RenderTarget* sunDepthTarget;
    Vec3 sunPosition, sunDirection;
    Mesh* quadMesh;
    RenderTarget* gbufferTarget;
    uint32_t noiseTexture;
    uint32_t commonBuffer;
    FrameCamera camera;  // the camera this frame is seen through (view/camera.h says which)
};

extern FrameState frameState;
