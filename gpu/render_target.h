// render_target.h: framebuffer objects with their textures.
//
// A target has colour attachments and at most one depth attachment (the last format),
// optionally 4-sample multisampled, optionally mipmapped, optionally borrowing another
// target's depth texture. Each attachment is reported on the console as it is made.
//
//   createRenderTarget(t, {.width, .height, .formats, .count, .multisample, .mipmaps,
//                          .sharedDepth})
//       fills t with `count` attachments (1 unless given) of the formats; multisample (4
//       samples) and mipmaps are off unless set; sharedDepth is a depth texture name to
//       attach instead of a new one, or -1 (the default). Leaves the new framebuffer
//       bound. Incomplete framebuffers are reported, not fatal.
//   reportRenderTargets(on)      whether creation reports its attachments and draw buffers
//                                (on by default; the failures are always reported): off
//                                while the targets are made again at another render size.
//   destroyRenderTarget(t)       deletes its textures (a borrowed depth too) and framebuffer.
//   bindRenderTarget(t, target), unbindRenderTarget(), setViewport(t)
//   texture(t, i)                attachment i's texture; out of range prints
//                                "Invalid texture index %d" and gives 0.
//   depthTexture(t)              the depth attachment's texture, or -1 without one.
//   setWrap(t, i, mode)          both wrap modes of texture i (no index check).
//   generateMipmaps(t)           rebuilds the colour mip chains; fatal on a target made
//                                without mipmaps, nothing on a multisampled one.
#pragma once
#include <cstdint>

struct TextureFormat {
    int32_t internalFormat;  // e.g. GL_RGB16F
    int32_t format;          // pixel format of the empty upload, e.g. GL_RGB
    int32_t type;            // pixel type of the empty upload, e.g. GL_FLOAT
    int32_t width;
    int32_t height;
};

struct RenderTarget {
    int32_t width;
    int32_t height;
    int32_t count;
    uint32_t framebuffer;
    uint32_t* textures;
    uint32_t* attachments;  // GL_COLOR_ATTACHMENT0 + n, or GL_DEPTH_ATTACHMENT
    uint8_t multisample;
    uint8_t mipmaps;
    int32_t lastColourIndex;
};

constexpr int kTargetSamples = 4;

// What createRenderTarget makes.
struct RenderTargetSpec {
    int width;
    int height;
    const TextureFormat* formats;  // one an attachment; a depth format last
    int count = 1;
    bool multisample = false;
    bool mipmaps = false;
    int sharedDepth = -1;
};

bool isDepthFormat(int32_t format);
RenderTarget* createRenderTarget(RenderTarget* target, const RenderTargetSpec& spec);
void destroyRenderTarget(RenderTarget* target);
void reportRenderTargets(bool on);
void bindRenderTarget(const RenderTarget* target, uint32_t framebufferTarget);
void unbindRenderTarget();
void setViewport(const RenderTarget* target);
uint32_t texture(const RenderTarget* target, int index);
int depthTexture(const RenderTarget* target);
void setWrap(const RenderTarget* target, int index, int mode);
void generateMipmaps(const RenderTarget* target);
