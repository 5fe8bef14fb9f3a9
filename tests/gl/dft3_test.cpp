// The direct-transform shader "dft3.glsl" against the CPU stretch window: one texture row
// of one window, through the forward pass and through the inverse pass with its random
// phase term. A direct 6000-point transform per texel is slow on a software GL, so only
// row 1 of a two-row target is drawn (that row also exercises the row term of the phase).
#include "gl_test_context.h"
#include "gpu/program.h"
#include "gpu/render_target.h"
#include "music/stretch_layout.h"
#include "music/stretch_window.h"
#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// kRow picks which of the kRows rows is uploaded, drawn through a one-row viewport and read back,
// and the same value goes to the CPU inverse as the window's row, so both sides use one row term.
constexpr int kRows = 2;
constexpr int kRow = 1;
// Each texel is one frame of the window, so a row holds a whole window for both channels.
constexpr int kBlock = kWindowFrames;

// Owns the program, a float render target, an input texture of the target's size and a
// two-triangle quad; the constructor makes them all and the destructor frees them, so a GL context
// must exist first (the test calls ensureGlContext before building one).
struct Dft3Pass {
    ShaderProgram program{};
    RenderTarget target{};
    GLuint input = 0, vertexArray = 0, buffers[2] = {};

    Dft3Pass() {
        buildProgram(&program, sourceListFromText(copyEmbeddedText("dft3.glsl", nullptr)), kProgramVertexFragment);
        // Four floats per texel carry two complex values: lanes 2c and 2c+1 hold the real and
        // imaginary parts of channel c, as the test's lane indexing reads them.
        const TextureFormat format = {GL_RGBA32F, GL_RGBA, GL_FLOAT, kBlock, kRows};
        // The target's console output is captured and dropped.
        captureConsole([&] { createRenderTarget(&target, {.width = kBlock, .height = kRows, .formats = &format}); });
        glGenTextures(1, &input);
        glBindTexture(GL_TEXTURE_2D, input);
        // This allocates storage only; run fills one row at a time with glTexSubImage2D.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBlock, kRows, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Indices 0,2,1 and 1,2,3 make two triangles covering clip space, so every texel inside
        // the viewport gets exactly one fragment.
        const float corners[] = {-1, -1, -1, 1, 1, -1, 1, 1};
        const GLushort indices[] = {0, 2, 1, 1, 2, 3};
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindVertexArray(0);
    }
    ~Dft3Pass() {
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteTextures(1, &input);
        destroyRenderTarget(&target);
        unbindRenderTarget();
        destroyProgram(&program);
    }

    // Uploads one row of texels, draws that row with `reverse` and reads it back.
    std::vector<float> run(const std::vector<float>& texels, int reverse) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input);
        // Only row kRow is replaced; the forward result that run returns is uploaded here
        // unchanged as the inverse pass's input.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, kRow, kBlock, 1, GL_RGBA, GL_FLOAT, texels.data());
        bindRenderTarget(&target, GL_FRAMEBUFFER);
        // The one-row viewport confines the costly per-texel transform to row kRow's kBlock
        // fragments.
        glViewport(0, kRow, kBlock, 1);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(program.program);
        glUniform1i(glGetUniformLocation(program.program, "in_Buf"), 0);
        // Zero selects the forward transform; the inverse test passes a nonzero value that the CPU
        // side also receives as its phase argument.
        glUniform1i(glGetUniformLocation(program.program, "reverse"), reverse);
        glBindVertexArray(vertexArray);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
        std::vector<float> out(4 * size_t(kBlock));
        // Reads the same row back, four floats per texel, which fills out's 4 * kBlock floats
        // exactly.
        glReadPixels(0, kRow, kBlock, 1, GL_RGBA, GL_FLOAT, out.data());
        glUseProgram(0);
        return out;
    }
};

// A linear congruential state; bits above 9 are folded into -10000..10000 and scaled to [-1, 1],
// so one seed always yields the same song.
std::vector<float> noise(int values, unsigned seed) {
    std::vector<float> v(static_cast<size_t>(values));
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = float(int(seed >> 9) % 20001 - 10000) / 10000.0f;
    }
    return v;
}

// Relative RMS difference of component `lane` (of four) of `gpu` from `cpu`.
double relativeError(const std::vector<float>& gpu, int lane, const std::vector<double>& cpu) {
    // For example cpu {1, 1} against GPU lanes {1.1, 0.9} gives error 0.02 and power 2, so the
    // result is sqrt(0.01) = 0.1.
    double error = 0.0, power = 0.0;
    for (size_t i = 0; i < cpu.size(); ++i) {
        const double d = gpu[4 * i + size_t(lane)] - cpu[i];
        error += d * d;
        power += cpu[i] * cpu[i];
    }
    return std::sqrt(error / power);
}

}  // namespace

TEST(Dft3Shader, ForwardAndInversePassesMatchTheCpuWindow) {
    ensureGlContext();
    Dft3Pass pass;
    ASSERT_TRUE(pass.program.linked);

    // The song is read as interleaved stereo, so one window reaches index start + 2 * kBlock - 1,
    // which must stay below 30000.
    const std::vector<float> song = noise(30000, 5);
    const StretchSource source{song.data(), int64_t(song.size())};
    const int64_t start = 1875;  // odd: the first channel reads right-channel values
    const int reverse = 1860001;  // the shipped song's last batch: the largest sine arguments
    // Lanes 1 and 3 stay zero because the forward input is real.
    std::vector<float> texels(4 * size_t(kBlock), 0.0f);
    for (int k = 0; k < kBlock; ++k) {
        texels[4 * size_t(k)] = song[size_t(start + 2 * k)];
        texels[4 * size_t(k) + 2] = song[size_t(start + 2 * k + 1)];
    }
    const std::vector<float> spectrum = pass.run(texels, 0);

    WindowTransform* transform = newWindowTransform();
    ASSERT_NE(transform, nullptr);
    // The real-input spectrum stores kBlock / 2 + 1 complex bins, interleaved as re, im.
    std::vector<float> bins(2 * (kBlock / 2 + 1));
    for (int channel = 0; channel < 2; ++channel) {
        // start + channel gives the CPU the texel loop's offsets: channel 0 reads song[start + 2k]
        // and channel 1 reads song[start + 2k + 1].
        windowSpectrum(transform, source, start + channel, bins.data());
        std::vector<double> re(kBlock), im(kBlock);
        for (int k = 0; k < kBlock; ++k) {
            // Bins above kBlock / 2 are rebuilt as conjugates of their mirror bins; with a block
            // of 8, k = 6 takes bin 2 with its imaginary part negated.
            const int half = k <= kBlock / 2 ? k : kBlock - k;
            re[size_t(k)] = bins[2 * size_t(half)];
            im[size_t(k)] = k <= kBlock / 2 ? bins[2 * size_t(half) + 1] : -bins[2 * size_t(half) + 1];
        }
        const double reError = relativeError(spectrum, 2 * channel, re);
        const double imError = relativeError(spectrum, 2 * channel + 1, im);
        std::printf("forward pass, channel %d: relative RMS difference %.2e (re) %.2e (im)\n", channel, reError, imError);
        EXPECT_LT(reError, 1e-5);
        EXPECT_LT(imError, 1e-5);
    }

    // The inverse pass reads the forward pass's result, as in the stretch.
    const std::vector<float> window = pass.run(spectrum, reverse);
    int64_t first, last;
    // The phase table covers only the argument range of this single reverse value.
    phaseArgumentRange(reverse, reverse, &first, &last);
    PhaseTable phases = buildPhaseTable(first, last, 1);
    std::vector<float> cpu(2 * size_t(kBlock));
    const int row = kRow;
    transformWindows(transform, source, &start, &row, 1, reverse, &phases, cpu.data());
    freePhaseTable(&phases);
    freeWindowTransform(transform);
    for (int channel = 0; channel < 2; ++channel) {
        std::vector<double> expected(kBlock);
        for (int m = 0; m < kBlock; ++m) expected[size_t(m)] = cpu[2 * size_t(m) + size_t(channel)];
        const double error = relativeError(window, 2 * channel, expected);
        std::printf("inverse pass with the phase term, channel %d: relative RMS difference %.2e\n", channel, error);
        // The inverse bound of 2e-3 is looser than the forward bound of 1e-5.
        EXPECT_LT(error, 2e-3);
    }
}
