/*
 * Makes start-up textures on the GPU instead of loading them. bakeTexture renders one full-screen
 * quad with a freshly linked program into a new render target and hands back that target's
 * texture. createTileTexture bakes the tile pattern through it, and createNoiseTexture uploads
 * random values drawn on the host.
 */
#include "passes/textures.h"

#include "gpu/program.h"
#include "passes/mesh.h"
#include "platform/gl.h"
#include "runtime/runtime.h"
#include "view/frame_state.h"

int tileTexture = -1;

int bakeTexture(const TextureBakeSpec& spec) {
    // The target lives on: its texture is the result.
    RenderTarget* target = static_cast<RenderTarget*>(memAllocZeroed(1, sizeof(RenderTarget)));
    createRenderTarget(target, {.width = spec.format.width, .height = spec.format.height, .formats = &spec.format});

    ShaderProgram program{};
    buildEmbeddedProgram(&program, {"common_functions.glsl", spec.sourceName});
    if (!program.linked) {
        destroyProgram(&program);  // its remembered build must not outlive it
        return -1;
    }

    setViewport(target);
    bindRenderTarget(target, GL_FRAMEBUFFER);
    useProgram(&program);
    // No clear first: the quad covers the whole target, so the program writes every texel.
    drawMesh(frameState.quadMesh, GL_TRIANGLES);
    glUseProgram(0);
    unbindRenderTarget();
    setWrap(target, 0, GL_REPEAT);
    destroyProgram(&program);
    return int(texture(target, 0));
}

void createTileTexture() {
    const TextureBakeSpec tiles = {{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 256, 256}, "tex_tiles.glsl"};
    const int baked = bakeTexture(tiles);
    // A failed bake leaves tileTexture as it was.
    if (baked == -1) return;
    // The old texture is deleted only once a new one exists, and only while its name is still a
    // live texture.
    if (tileTexture != -1 && glIsTexture(GLuint(tileTexture))) {
        const GLuint previous = GLuint(tileTexture);
        glDeleteTextures(1, &previous);
    }
    tileTexture = baked;
}

void createNoiseTexture() {
    constexpr int kValues = kNoiseTextureSize * kNoiseTextureSize * 4;
    float* values = static_cast<float*>(memAlloc(sizeof(float) * kValues));
    // Continues the shared generator, so the noise depends on what drew from it before this call.
    for (int i = 0; i < kValues; ++i) values[i] = float(nextRandom()) * (1.0f / 32767.0f);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // 256 x 256 texels of 4 floats, 262144 values; the host copy is freed once uploaded.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kNoiseTextureSize, kNoiseTextureSize, 0, GL_RGBA, GL_FLOAT, values);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    memFree(values);
    frameState.noiseTexture = name;
}
