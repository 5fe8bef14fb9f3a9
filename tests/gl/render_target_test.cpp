// Render targets: the console report, draw buffers, shared depth, index errors and the
// fatal mipmap path.
#include "gpu/render_target.h"
#include "gl_test_context.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

TEST(RenderTarget, FiveColoursAndDepthReportSixTexturesAndFiveDrawBuffers) {
    ensureGlContext();
    // Six formats: five colour formats, then a depth format last, all 64 x 32.
    const TextureFormat formats[] = {
        {GL_RGB16F, GL_RGB, GL_FLOAT, 64, 32},          {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, 64, 32},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 64, 32},     {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 64, 32},
        {GL_R16F, GL_RED, GL_HALF_FLOAT, 64, 32},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 64, 32},
    };
    RenderTarget gbuffer{};
    const std::string console =
        captureConsole([&] {
            createRenderTarget(&gbuffer,
                               {.width = 64, .height = 32, .formats = formats, .count = 6, .multisample = true});
        });
    // Each texture prints one "FBO Texture: 0x" line with its format in hex, its size and its
    // type, ending in CR LF; one colour line and the depth line are checked in full.
    EXPECT_EQ(countOf(console, "FBO Texture: 0x"), 6);
    EXPECT_NE(console.find("FBO Texture: 0x881B, 64 x 32. Type: COLOR\r\n"), std::string::npos) << console;
    EXPECT_NE(console.find("FBO Texture: 0x8CAC, 64 x 32. Type: DEPTH\r\n"), std::string::npos) << console;
    // Only colour attachments count as draw buffers: five here, not six.
    EXPECT_NE(console.find("FBO: Set 5 draw buffers\r\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("not complete"), std::string::npos) << console;
    // Colour attachments are numbered in list order from COLOR_ATTACHMENT0; the depth entry gets
    // DEPTH_ATTACHMENT.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gbuffer.attachments[i], GLenum(GL_COLOR_ATTACHMENT0 + i));
    EXPECT_EQ(gbuffer.attachments[5], GLenum(GL_DEPTH_ATTACHMENT));
    GLint drawBuffer = 0;
    // The draw-buffer state is read while the new target is still bound, so createRenderTarget
    // leaves its framebuffer bound.
    glGetIntegerv(GL_DRAW_BUFFER4, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT4);
    // depthTexture gives the depth texture's name as an int, or -1 when the target has no depth
    // (see the next test).
    EXPECT_EQ(depthTexture(&gbuffer), int(gbuffer.textures[5]));

    // A second target borrows the G-buffer's depth: it stands in its texture array and is attached.
    const TextureFormat forward[] = {{GL_RGBA32F, GL_RGBA, GL_FLOAT, 64, 32},
                                     {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 64, 32}};
    RenderTarget borrower{};
    captureConsole([&] {
        createRenderTarget(&borrower, {.width = 64,
                                       .height = 32,
                                       .formats = forward,
                                       .count = 2,
                                       .multisample = true,
                                       .sharedDepth = depthTexture(&gbuffer)});
    });
    // With sharedDepth set, the borrowed texture takes the depth slot of the borrower's texture
    // array instead of a new texture.
    EXPECT_EQ(borrower.textures[1], gbuffer.textures[5]);
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    EXPECT_EQ(GLuint(attached), gbuffer.textures[5]);
    // The borrower is multisampled like the G-buffer it borrows from, and the test expects the
    // framebuffer to be complete.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

TEST(RenderTarget, DepthOnlyTargetDrawsToNoColourBuffer) {
    ensureGlContext();
    const TextureFormat depth[] = {{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 128, 128}};
    RenderTarget target{};
    // count is not given here, and a single depth format is expected to make a target with no
    // colour at all.
    const std::string console =
        captureConsole([&] { createRenderTarget(&target, {.width = 128, .height = 128, .formats = depth}); });
    EXPECT_EQ(console.find("draw buffers"), std::string::npos);
    GLint drawBuffer = -1;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // With no colour attachment, the draw buffer is set to GL_NONE and no draw-buffer message is
    // printed.
    EXPECT_EQ(drawBuffer, GL_NONE);
    EXPECT_EQ(console.find("not complete"), std::string::npos) << console;
}

TEST(RenderTarget, IndexErrorsDepthLookupAndMisplacedDepth) {
    ensureGlContext();
    const TextureFormat colour[] = {{GL_RGB16F, GL_RGB, GL_FLOAT, 16, 16}, {GL_R32F, GL_RED, GL_FLOAT, 16, 16}};
    RenderTarget target{};
    captureConsole([&] { createRenderTarget(&target, {.width = 16, .height = 16, .formats = colour, .count = 2}); });
    // With no depth format in the list, depthTexture returns -1.
    EXPECT_EQ(depthTexture(&target), -1);
    EXPECT_EQ(texture(&target, 1), target.textures[1]);
    uint32_t result = 1;
    // An index outside 0..count-1 prints a message and returns 0; both too high (2 with count 2)
    // and negative indices are checked.
    EXPECT_EQ(captureConsole([&] { result = texture(&target, 2); }), "Invalid texture index 2\r\n");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(captureConsole([&] { result = texture(&target, -1); }), "Invalid texture index -1\r\n");

    const TextureFormat depthFirst[] = {{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 16, 16},
                                        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 16, 16}};
    RenderTarget odd{};
    const std::string console = captureConsole(
        [&] { createRenderTarget(&odd, {.width = 16, .height = 16, .formats = depthFirst, .count = 2}); });
    // A depth entry placed before a colour entry is reported but the build goes on, and the colour
    // after it still gets COLOR_ATTACHMENT0, so colours are numbered by their own count and not by
    // list position.
    EXPECT_NE(console.find("Depth component not last in format list\r\n"), std::string::npos) << console;
    EXPECT_EQ(odd.attachments[1], GLenum(GL_COLOR_ATTACHMENT0));
}

TEST(RenderTarget, MipmapsOnMipmappedAndMultisampledTargets) {
    ensureGlContext();
    const TextureFormat bright[] = {{GL_RGB16F, GL_RGB, GL_FLOAT, 64, 64}};
    RenderTarget target{};
    captureConsole(
        [&] { createRenderTarget(&target, {.width = 64, .height = 64, .formats = bright, .mipmaps = true}); });
    GLint minFilter = 0;
    glBindTexture(GL_TEXTURE_2D, target.textures[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // A mipmapped target samples with GL_LINEAR_MIPMAP_LINEAR, and generateMipmaps on it prints
    // nothing.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(captureConsole([&] { generateMipmaps(&target); }), "");

    RenderTarget multisampled{};
    captureConsole([&] {
        createRenderTarget(&multisampled,
                           {.width = 64, .height = 64, .formats = bright, .multisample = true, .mipmaps = true});
    });
    // Multisampled targets asked for mipmaps also accept generateMipmaps silently.
    EXPECT_EQ(captureConsole([&] { generateMipmaps(&multisampled); }), "");
}

TEST(RenderTarget, MipmapsOnATargetWithoutThemAreFatal) {
    ensureGlContext();
    const TextureFormat plain[] = {{GL_RGB16F, GL_RGB, GL_FLOAT, 16, 16}};
    RenderTarget target{};
    captureConsole([&] { createRenderTarget(&target, {.width = 16, .height = 16, .formats = plain}); });
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The fatal path ends the process, so it runs in a forked child and the parent reads what the
    // child printed.
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");  // no message box to wait on in the child
        // The child's stderr goes into the pipe, which is where the fatal message is written.
        dup2(pipeFds[1], 2);
        generateMipmaps(&target);
        _exit(0);  // not reached: the fatal path exits with 1
    }
    // The parent closes its write end so that read returns 0 once the child exits; otherwise the
    // loop would never end.
    close(pipeFds[1]);
    std::string printed;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) printed.append(buffer, size_t(n));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 1 and exactly one message line ending in CR LF.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(printed, "Cannot call generateMipmaps on a FBO without mipmaps\r\n");
}
