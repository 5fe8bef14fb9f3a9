// Draws a terrain into a small G-buffer with a hand-set camera and reads the resolved
// colour and depth back, for the terrain tests.
#pragma once
#include "gl_test_context.h"
#include "passes/mesh.h"
#include "passes/terrain.h"
#include "picture_difference.h"
#include "platform/gl.h"
#include "scenes/show.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/math.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct TerrainCamera {
    Vec3 eye, target, up;
    float fov, nearPlane, farPlane;
    Vec3 sun;  // unit direction
    float showTime, realTime;
    float choco = 0.0f;
};

struct TerrainPicture {
    int width = 0, height = 0;
    std::vector<float> rgb;    // resolved albedo (the pre-lit colour), bottom row first
    std::vector<float> depth;  // sample 0's depth
    Mat4 clipToWorld;
};

// The show's frame start-up at width x height (made again when the size changes), and the
// depth test on with GL_LESS as the show's start-up leaves it.
inline void setUpTerrainFrame(int width, int height) {
    ensureGlContext();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    static int madeWidth = 0, madeHeight = 0;
    if (madeWidth == width && madeHeight == height) return;
    captureConsole([&] { startUpFrame(width, height); });
    madeWidth = width;
    madeHeight = height;
}

// Fills and uploads the Common block the way the camera rig does.
inline Mat4 uploadCommon(const TerrainCamera& camera, int width, int height) {
    const Mat4 view = lookAt(camera.eye, camera.target, camera.up, Vec3(0.0f));
    const Mat4 projection = perspective(camera.fov, float(width) / float(height), camera.nearPlane, camera.farPlane);
    const Mat4 worldToClip = multiply(projection, view);
    const Mat4 matrices[6] = {projection, inverse(projection), view, inverse(view), worldToClip, inverse(worldToClip)};
    uint8_t* block = frameState.common;
    std::memset(block, 0, kCommonBytes);
    std::memcpy(block, matrices, sizeof(matrices));
    const float camera4[4] = {camera.eye.x, camera.eye.y, camera.eye.z, 1.0f};
    const float sunPosition4[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float sun4[4] = {camera.sun.x, camera.sun.y, camera.sun.z, 1.0f};
    const float screen[4] = {float(width), float(height), camera.showTime, camera.realTime};
    std::memcpy(block + kCommonCameraPosition, camera4, 16);
    std::memcpy(block + kCommonSunPosition, sunPosition4, 16);
    std::memcpy(block + kCommonSunDirection, sun4, 16);
    std::memcpy(block + kCommonScreenSize, screen, 16);
    std::memcpy(block + kCommonFov, &camera.fov, 4);
    std::memcpy(block + kCommonChoco, &camera.choco, 4);
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, kCommonBytes, block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return matrices[5];
}

// Resolves G-buffer attachment `index` (or the depth) into a single-sample float image.
inline std::vector<float> resolveAttachment(int index, int width, int height, bool depth) {
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT32F : GL_RGBA32F, width, height, 0,
                 depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gbufferTarget.framebuffer);
    if (!depth) glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(index));
    if (!depth) glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    std::vector<float> pixels(size_t(width) * size_t(height) * (depth ? 1 : 4));
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return pixels;
}

// Clears the G-buffer, draws the terrain with the camera and reads the picture back.
inline TerrainPicture drawTerrainPicture(Terrain* terrain, const TerrainCamera& camera, int width, int height) {
    setUpTerrainFrame(width, height);
    TerrainPicture picture;
    picture.width = width;
    picture.height = height;
    picture.clipToWorld = uploadCommon(camera, width, height);
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTerrain(terrain);
    const std::vector<float> rgba = resolveAttachment(kGBufferAlbedo, width, height, false);
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        for (int c = 0; c < 3; ++c) picture.rgb[3 * i + size_t(c)] = rgba[4 * i + size_t(c)];
    picture.depth = resolveAttachment(0, width, height, true);
    return picture;
}

// The world point at normalised device depth z on the line through the centre of pixel (x, y).
inline Vec3 unprojectPixel(const TerrainPicture& picture, int x, int y, float z) {
    const float cx = (float(x) + 0.5f) / float(picture.width) * 2.0f - 1.0f;
    const float cy = (float(y) + 0.5f) / float(picture.height) * 2.0f - 1.0f;
    const Mat4& m = picture.clipToWorld;
    const float w = m[3] * cx + m[7] * cy + m[11] * z + m[15];
    return Vec3((m[0] * cx + m[4] * cy + m[8] * z + m[12]) / w, (m[1] * cx + m[5] * cy + m[9] * z + m[13]) / w,
                (m[2] * cx + m[6] * cy + m[10] * z + m[14]) / w);
}

// The view ray through the centre of pixel (x, y), as the terrain vertex stage makes it.
inline Vec3 pixelRay(const TerrainPicture& picture, int x, int y) {
    Vec3 rd = unprojectPixel(picture, x, y, 1.0f) - unprojectPixel(picture, x, y, 0.0f);
    normalize(rd);
    return rd;
}

// The world point that pixel (x, y)'s written depth stands for.
inline Vec3 pixelSurfacePoint(const TerrainPicture& picture, int x, int y) {
    const float depth = picture.depth[size_t(y) * size_t(picture.width) + size_t(x)];
    return unprojectPixel(picture, x, y, 2.0f * depth - 1.0f);
}

inline Vec3 pixelColour(const TerrainPicture& picture, int x, int y) {
    const float* p = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
    return Vec3(p[0], p[1], p[2]);
}

// 8-bit RGB of a picture (clamped, gamma 1/2.2 so the dark coast is visible), top row first.
inline std::vector<uint8_t> pictureBytes(const TerrainPicture& picture) {
    std::vector<uint8_t> bytes(picture.rgb.size());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width * 3; ++x) {
            float v = picture.rgb[size_t(picture.height - 1 - y) * size_t(picture.width) * 3 + size_t(x)];
            v = v <= 0.0f ? 0.0f : std::pow(v < 1.0f ? v : 1.0f, 1.0f / 2.2f);
            bytes[size_t(y) * size_t(picture.width) * 3 + size_t(x)] = uint8_t(v * 255.0f + 0.5f);
        }
    return bytes;
}

inline bool writePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

inline bool readPng(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    *width = int(image.width);
    *height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

// The picture (8-bit RGB, width x height) against its reference PNG at `path`, within the
// thumbnail tolerance (picture_difference.h). With VESMARIKA_UPDATE_FIXTURES set it writes
// the reference instead.
inline void expectLikeReference(const std::vector<uint8_t>& picture, int width, int height, const std::string& path) {
    if (std::getenv("VESMARIKA_UPDATE_FIXTURES")) {
        ASSERT_TRUE(writePng(path, picture, width, height)) << path;
        return;
    }
    std::vector<uint8_t> reference;
    int referenceWidth = 0, referenceHeight = 0;
    ASSERT_TRUE(readPng(path, &reference, &referenceWidth, &referenceHeight)) << path;
    ASSERT_EQ(referenceWidth, width) << path;
    ASSERT_EQ(referenceHeight, height) << path;
    const PictureDifference d = pictureDifference(picture, reference);
    EXPECT_LT(d.mean, kThumbnailMeanDifference) << path;
    EXPECT_LT(d.farShare, kThumbnailFarShare) << path;
}
