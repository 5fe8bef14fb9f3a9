// Shared set-up of the post-processing GL tests: the frame targets at window size, the
// quad, a Common buffer with a known camera, the whole chain built in the show's order,
// a synthetic G-buffer writer and read-back helpers.
#pragma once
#include "gl_test_context.h"
#include "gpu/program.h"
#include "passes/mesh.h"
#include "passes/textures.h"
#include "post/bloom.h"
#include "post/depth_of_field.h"
#include "post/lens_flares.h"
#include "post/lens_textures.h"
#include "post/post_chain.h"
#include "post/post_variables.h"
#include "scenes/show.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace post_test {

struct Rgb {
    float r, g, b;
};

// Clip-to-world of the test camera: clip space scaled by kWorldScale, camera and sun at
// fixed world points (the sun vector of Common is used as a point by the shading).
constexpr float kWorldScale = 100.0f;
inline const float kCameraPosition[3] = {10.0f, 20.0f, 300.0f};
inline const float kSunPoint[3] = {-400.0f, 900.0f, 250.0f};

// Writes the Common image the tests use and uploads it into the frame's Common buffer,
// made larger than the 520-byte image so that any declaration of the block fits.
inline void uploadCommon(float worldScale = kWorldScale, float realTime = 0.0f) {
    uint8_t image[1024] = {};
    float clipToWorld[16] = {};
    clipToWorld[0] = clipToWorld[5] = clipToWorld[10] = worldScale;
    clipToWorld[15] = 1.0f;
    std::memcpy(image + kCommonClipToWorld, clipToWorld, sizeof(clipToWorld));
    std::memcpy(image + kCommonCameraPosition, kCameraPosition, sizeof(kCameraPosition));
    std::memcpy(image + kCommonSunDirection, kSunPoint, sizeof(kSunPoint));
    const float screen[4] = {float(windowWidth), float(windowHeight), 0.0f, realTime};
    std::memcpy(image + kCommonScreenSize, screen, sizeof(screen));
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(image), image, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// The G-buffer writer: per sample (gl_SampleID) albedo, normal (already encoded 0..1),
// roughness-metal-emission, occlusion and depth from uniform arrays.
inline ShaderProgram& gbufferWriter() {
    static ShaderProgram program{};
    if (!program.linked) {
        static const char* kSource =
            "#ifdef VERTEX\n"
            "layout(location = 0) in vec4 in_QuadCoord;\n"
            "void main() { gl_Position = vec4(in_QuadCoord.xy, 0.0, 1.0); }\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "layout(location = 0) uniform vec3 uAlbedo[4];\n"
            "layout(location = 4) uniform vec3 uNormal[4];\n"
            "layout(location = 8) uniform vec3 uRME[4];\n"
            "layout(location = 12) uniform float uAO[4];\n"
            "layout(location = 16) uniform float uDepth[4];\n"
            "layout(location = 0) out vec3 out_Albedo;\n"
            "layout(location = 1) out vec3 out_Specular;\n"
            "layout(location = 2) out vec3 out_Normal;\n"
            "layout(location = 3) out vec3 out_RME;\n"
            "layout(location = 4) out float out_AO;\n"
            "void main() {\n"
            "    int s = gl_SampleID;\n"
            "    out_Albedo = uAlbedo[s]; out_Specular = vec3(1.0); out_Normal = uNormal[s];\n"
            "    out_RME = uRME[s]; out_AO = uAO[s]; gl_FragDepth = uDepth[s];\n"
            "}\n"
            "#endif\n";
        buildProgram(&program, sourceListFromText(kSource), kProgramVertexFragment);
    }
    return program;
}

struct GSample {
    Rgb albedo;
    Rgb normal;  // the world normal n; written as 0.5 n + 0.5
    Rgb rme;     // roughness, metal, emission (stored as 8-bit unorm)
    float ao;
    float depth;
};

// Fills every pixel of the G-buffer with the four samples given.
inline void writeGBuffer(const GSample samples[4]) {
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);  // the show keeps it on; depth is written only while it is
    glDepthFunc(GL_ALWAYS);
    glUseProgram(gbufferWriter().program);
    for (int i = 0; i < 4; ++i) {
        const GSample& s = samples[i];
        glUniform3f(0 + i, s.albedo.r, s.albedo.g, s.albedo.b);
        glUniform3f(4 + i, 0.5f * s.normal.r + 0.5f, 0.5f * s.normal.g + 0.5f, 0.5f * s.normal.b + 0.5f);
        glUniform3f(8 + i, s.rme.r, s.rme.g, s.rme.b);
        glUniform1f(12 + i, s.ao);
        glUniform1f(16 + i, s.depth);
    }
    drawMesh(frameState.quadMesh, GL_TRIANGLES);
    glDepthFunc(GL_LESS);
    unbindRenderTarget();
}

inline void writeGBuffer(const GSample& sample) {
    const GSample four[4] = {sample, sample, sample, sample};
    writeGBuffer(four);
}

// Every texel of a single-sample texture as floats (components per texel: 1, 3 or 4).
inline std::vector<float> readTexture(uint32_t texture, int components, int level = 0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    int w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<float> texels(size_t(w) * size_t(h) * size_t(components));
    const GLenum format = components == 1 ? GL_RED : components == 3 ? GL_RGB : GL_RGBA;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_FLOAT, texels.data());
    return texels;
}

inline Rgb texelRgb(const std::vector<float>& texels, int width, int x, int y) {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {texels[at], texels[at + 1], texels[at + 2]};
}

// A single-sample RGB float texture of w x h with the given texels (row by row).
inline uint32_t makeTexture(int w, int h, GLenum internalFormat, GLenum format, const float* texels) {
    uint32_t name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, format, GL_FLOAT, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

// A 256 x 256 noise texture of zeros: the dither then changes nothing.
inline uint32_t zeroNoiseTexture() {
    static uint32_t name = 0;
    if (!name) {
        std::vector<float> zeros(256 * 256 * 4, 0.0f);
        name = makeTexture(256, 256, GL_RGBA32F, GL_RGBA, zeros.data());
    }
    return name;
}

// Variables back to their start values, with the extras switched off that hide the
// base image: no bloom, no ghosts, no streaks, no fringe.
inline void quietVariables() {
    postVariables = PostVariables{};
    postVariables.bloomThreshold = 1.0e9f;
    depthOfFieldVariables = DepthOfFieldVariables{};
    depthOfFieldVariables.maxCoc = 0.0f;
    lensFlareVariables = LensFlareVariables{};
    lensFlareVariables.ghostSamples = 0.0f;
    frameState.letterbox = 0.74f;
    frameState.noiseTexture = zeroNoiseTexture();
}

// Builds everything once per process, in the show's start-up order; returns what the
// builds printed.
inline const std::string& ensurePostChain() {
    static bool built = false;
    static std::string console;
    if (built) return console;
    built = true;
    ensureGlContext();
    console = captureConsole([] {
        startUpFrame(windowWidth, windowHeight);
        uploadCommon();
        startUpPostChain();
        gbufferWriter();
    });
    quietVariables();
    return console;
}

// The window's back buffer as RGB floats (row 0 at the bottom).
inline std::vector<float> readWindow() {
    std::vector<float> pixels(size_t(windowWidth) * size_t(windowHeight) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_FLOAT, pixels.data());
    return pixels;
}

}  // namespace post_test
