/*
 * Creates framebuffer objects with one texture per format. Colour textures are attached in order
 * as colour attachments 0, 1 and so on, and a depth format as the depth attachment; the draw
 * buffers are then set to the colour attachments. The RenderTarget record owns the texture and
 * attachment arrays, which destroyRenderTarget frees along with the GL objects. The accessors read
 * the same record, where lastColourIndex tells whether a depth attachment exists. A module flag
 * decides whether creation reports each attachment.
 */
#include "gpu/render_target.h"

#include "platform/gl.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

bool isDepthFormat(int32_t format) {
    // Only these plain depth formats count; a combined depth-stencil format is attached as colour.
    return format == GL_DEPTH_COMPONENT || format == GL_DEPTH_COMPONENT16 || format == GL_DEPTH_COMPONENT24 ||
           format == GL_DEPTH_COMPONENT32 || format == GL_DEPTH_COMPONENT32F;
}

namespace {

bool reportingTargets = true;

}  // namespace

void reportRenderTargets(bool on) { reportingTargets = on; }

RenderTarget* createRenderTarget(RenderTarget* target, const RenderTargetSpec& spec) {
    const int width = spec.width, height = spec.height, count = spec.count, sharedDepth = spec.sharedDepth;
    const TextureFormat* formats = spec.formats;
    const bool multisample = spec.multisample, mipmaps = spec.mipmaps;
    target->width = width;
    target->height = height;
    target->count = count;
    target->multisample = multisample;
    target->mipmaps = mipmaps;
    // Starts at -1, so the pre-increment below gives the first colour format GL_COLOR_ATTACHMENT0.
    target->lastColourIndex = -1;
    // Zeroed arrays of count entries, owned by the record until destroyRenderTarget.
    target->textures = static_cast<uint32_t*>(memAllocZeroed(size_t(count), sizeof(uint32_t)));
    target->attachments = static_cast<uint32_t*>(memAllocZeroed(size_t(count), sizeof(uint32_t)));

    glGenFramebuffers(1, &target->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glGenTextures(count, target->textures);
    // One texture kind for every attachment; the multisample branch sets no filtering and makes no
    // mip chain.
    const GLenum textureTarget = multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;

    for (int i = 0; i < count; ++i) {
        const TextureFormat& f = formats[i];
        const bool depth = isDepthFormat(f.internalFormat);
        glBindTexture(textureTarget, target->textures[i]);
        // Each texture takes its size from its own format entry; target->width and height only
        // feed setViewport.
        if (reportingTargets) printMessage("FBO Texture: 0x%X, %d x %d. Type: %s", f.internalFormat, f.width, f.height,
                     depth ? "DEPTH" : "COLOR");
        if (multisample) {
            glTexImage2DMultisample(textureTarget, kTargetSamples, GLenum(f.internalFormat), f.width, f.height,
                                    GL_TRUE);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, f.internalFormat, f.width, f.height, 0, GLenum(f.format),
                         GLenum(f.type), nullptr);
            // Allocates the mip chain of the empty level 0, so the texture is complete under the
            // mipmap min filter.
            if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        if (depth) {
            target->attachments[i] = GL_DEPTH_ATTACHMENT;
            // Only reported: a depth format earlier in the list is still attached, and the
            // draw-buffer choice below looks only at the last format.
            if (i != count - 1) printMessage("Depth component not last in format list");
            // The generated texture of this slot stays allocated and unused.
            if (sharedDepth != -1) target->textures[i] = uint32_t(sharedDepth);
        } else {
            // Formats RGB16F, RGBA8 and DEPTH24 give COLOR0, COLOR1 and DEPTH, leaving
            // lastColourIndex at 1.
            target->attachments[i] = GL_COLOR_ATTACHMENT0 + uint32_t(++target->lastColourIndex);
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, target->attachments[i], textureTarget, target->textures[i], 0);
    }

    // Tested on the last entry's pixel format, not its internal format.
    const bool depthLast = count > 0 && isDepthFormat(formats[count - 1].format);
    // A depth-only target writes no colour, so the draw buffer is set to none.
    if (depthLast && count == 1) {
        glDrawBuffer(GL_NONE);
    } else if (depthLast) {
        // With depth last, the first count - 1 entries are exactly the colour attachments: two in
        // the example above.
        glDrawBuffers(count - 1, target->attachments);
        if (reportingTargets) printMessage("FBO: Set %d draw buffers", count - 1);
    } else {
        glDrawBuffers(count, target->attachments);
    }

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) printMessage("Framebuffer not complete! Status: 0x%X", int(status));
    return target;
}

void destroyRenderTarget(RenderTarget* target) {
    // Width, height, count and the framebuffer field keep their values; only the array pointers
    // are nulled below.
    glDeleteTextures(target->count, target->textures);
    glDeleteFramebuffers(1, &target->framebuffer);
    memFree(target->textures);
    memFree(target->attachments);
    target->textures = nullptr;
    target->attachments = nullptr;
}

void bindRenderTarget(const RenderTarget* target, uint32_t framebufferTarget) {
    glBindFramebuffer(framebufferTarget, target->framebuffer);
}

void unbindRenderTarget() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void setViewport(const RenderTarget* target) { glViewport(0, 0, target->width, target->height); }

uint32_t texture(const RenderTarget* target, int index) {
    if (index < 0 || index >= target->count) {
        printMessage("Invalid texture index %d", index);
        return 0;
    }
    return target->textures[index];
}

int depthTexture(const RenderTarget* target) {
    // All slots are colour when the last colour index is count - 1; otherwise depth is the last
    // slot, holding the borrowed name when sharedDepth was given.
    if (target->lastColourIndex + 1 == target->count) return -1;
    return int(target->textures[target->count - 1]);
}

void setWrap(const RenderTarget* target, int index, int mode) {
    // Binds texture i to GL_TEXTURE_2D and leaves it bound.
    glBindTexture(GL_TEXTURE_2D, target->textures[index]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

void generateMipmaps(const RenderTarget* target) {
    // The mipmap check comes first, so a multisampled target made without mipmaps is fatal too.
    if (!target->mipmaps) fatalError("Cannot call generateMipmaps on a FBO without mipmaps");
    if (target->multisample) return;
    for (int i = 0; i < target->count; ++i) {
        if (target->attachments[i] == GL_DEPTH_ATTACHMENT) continue;
        glBindTexture(GL_TEXTURE_2D, target->textures[i]);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
}
