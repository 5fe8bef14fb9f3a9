// The shared GLSL includes, evaluated on the GPU and compared with values worked out once
// outside the code (colours, sky, hashes, specular model: literal anchors), with the
// geometric definitions of the distance and domain functions, or with properties.
//
// Each table row names a GLSL expression over two input vectors a and b. The harness
// draws one full-screen triangle into a one-row GL_RGBA32F target, one pixel per case,
// reading the inputs from a float texture, so the values leave the GPU unrounded.
//
// Tolerances:
// - Smooth functions of inputs in 0..1 (hsv2rgb, distances, UVs): a few float ulps of
//   the values involved; 2e-5 absolute plus 2e-6 relative to the size of the inputs.
// - The sky: 1e-5 absolute and relative, at directions away from the sun discs. The
//   discs, pow(shine, 16000) and pow(shine2, 30000), turn one ulp of the dot product
//   (6e-8) into a relative change of 30000 * 6e-8 = 2e-3, so they are checked only where
//   the dot product is exactly 1.
// - Hashes end in fract(x) of an x above 1, so an ulp of x is the smallest step the GPU
//   and a worked value can differ by (llvmpipe fuses some multiply-adds: measured 1 to 2
//   ulps). Their anchors keep x below 32 and are compared on the circle (0 and 1 meet)
//   within 1e-4; a wrong constant or operation moves the result by a uniformly random
//   amount instead.
// - The specular model: 2e-6 relative (measured: below 4e-7 on llvmpipe).
// - Noise and curl noise: the host blends the GPU's own lattice hashes (or noise values),
//   so the interpolation and the differences are checked to float rounding (1e-5)
//   independently of the hash ulps above.
// - Trigonometry (pR, pModPolar): GL leaves sin, cos and atan precision to the driver;
//   1e-5 relative to the radius allows ~50 float ulps of angle.
#include "gl_test_context.h"
#include "gpu/program.h"
#include "gpu/render_target.h"
#include "passes/mesh.h"
#include "resources/embedded.h"
#include "view/frame_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- Host arithmetic in single precision ----

struct V3 {
    float x, y, z;
};
struct V4 {
    float x, y, z, w;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(V3 a) { return std::sqrt(dot(a, a)); }
V3 normalize(V3 a) { return a * (1.0f / length(a)); }
float fract(float x) { return x - std::floor(x); }
V3 fract(V3 a) { return {fract(a.x), fract(a.y), fract(a.z)}; }
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
float vmax(V3 v) { return std::max(std::max(v.x, v.y), v.z); }
V3 xyz(V4 v) { return {v.x, v.y, v.z}; }
V4 v4(V3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
V4 v4(float x) { return {x, 0.0f, 0.0f, 0.0f}; }

// Distance of two values in 0..1 taken on the circle, where 0 and 1 are the same point.
float circularDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

// ---- GPU harness ----

struct GpuCase {
    V4 a, b;
};

const char* kHarnessSource =
    "#ifdef VERTEX\n"
    "void main() {\n"
    "    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0;\n"
    "    gl_Position = vec4(corner, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "layout(binding = 0) uniform sampler2D uInputs;\n"
    "out vec4 out_Result;\n"
    "void main() {\n"
    "    int i = int(gl_FragCoord.x);\n"
    "    out_Result = evaluate(texelFetch(uInputs, ivec2(i, 0), 0), texelFetch(uInputs, ivec2(i, 1), 0));\n"
    "}\n"
    "#endif\n";

// Builds includes + prelude + "vec4 evaluate(vec4 a, vec4 b) { return <expression>; }" +
// the harness, evaluates every case and returns the results. Fails the test on any
// compiler message.
std::vector<V4> evaluateOnGpu(const std::vector<const char*>& includes, const std::string& expression,
                              const std::vector<GpuCase>& cases, const std::string& prelude = "") {
    ensureGlContext();
    const int n = int(cases.size());
    const std::string evaluate = prelude + "vec4 evaluate(vec4 a, vec4 b)\n{\n    return " + expression + ";\n}\n";
    SourceList* list = newSourceList();
    for (const char* name : includes) {
        int size = 0;
        EXPECT_NE(findEmbeddedFile(name, &size), nullptr) << name;
        appendSource(list, copyEmbeddedText(name, nullptr));
    }
    appendSource(list, evaluate.c_str());
    appendSource(list, kHarnessSource);
    ShaderProgram program{};
    RenderTarget target{};
    const TextureFormat format{GL_RGBA32F, GL_RGBA, GL_FLOAT, n, 1};
    const std::string printed = captureConsole([&] {
        buildProgram(&program, list, kProgramVertexFragment);
        createRenderTarget(&target, {.width = n, .height = 1, .formats = &format});
    });
    EXPECT_EQ(printed.find("GLSL"), std::string::npos) << printed;
    EXPECT_TRUE(program.linked) << expression;
    std::vector<V4> results(cases.size(), V4{NAN, NAN, NAN, NAN});
    if (!program.linked) return results;

    std::vector<V4> inputs(2 * cases.size());
    for (int i = 0; i < n; ++i) {
        inputs[size_t(i)] = cases[size_t(i)].a;
        inputs[size_t(n + i)] = cases[size_t(i)].b;
    }
    GLuint inputTexture = 0, vertexArray = 0;
    glGenTextures(1, &inputTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, n, 2, 0, GL_RGBA, GL_FLOAT, inputs.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vertexArray);

    bindRenderTarget(&target, GL_FRAMEBUFFER);
    setViewport(&target);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program.program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, n, 1, GL_RGBA, GL_FLOAT, results.data());

    glBindVertexArray(0);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    unbindRenderTarget();
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &inputTexture);
    destroyRenderTarget(&target);
    destroyProgram(&program);
    return results;
}

// A table row: a GLSL expression, its host twin, and the largest allowed difference per
// case (the row's tolerance, computed from the case as the header comment explains).
struct Comparison {
    const char* name;
    std::vector<const char*> includes;
    std::string expression;
    std::vector<GpuCase> cases;
    std::function<V4(const GpuCase&)> host;
    std::function<float(const GpuCase&, float hostValue)> tolerance;
    std::string prelude = "";  // GLSL helpers the expression calls
};

void expectMatches(const Comparison& row) {
    SCOPED_TRACE(row.name);
    const std::vector<V4> gpu = evaluateOnGpu(row.includes, row.expression, row.cases, row.prelude);
    for (size_t i = 0; i < row.cases.size(); ++i) {
        const V4 want = row.host(row.cases[i]);
        const float got[4] = {gpu[i].x, gpu[i].y, gpu[i].z, gpu[i].w};
        const float expected[4] = {want.x, want.y, want.z, want.w};
        for (int c = 0; c < 4; ++c) {
            const float tolerance = row.tolerance(row.cases[i], expected[c]);
            const float difference = std::fabs(got[c] - expected[c]);
            EXPECT_LE(difference, tolerance) << "case " << i << " component " << c << ": gpu " << got[c]
                                             << ", host " << expected[c];
        }
    }
}

float smoothTolerance(const GpuCase& c, float value) {
    const float size = std::max({std::fabs(value), std::fabs(c.a.x), std::fabs(c.a.y), std::fabs(c.a.z),
                                 std::fabs(c.a.w), std::fabs(c.b.x), std::fabs(c.b.y), std::fabs(c.b.z)});
    return 2e-5f + 2e-6f * size;
}

// A case worked out once outside the code under test (the comment at each table says
// how) and the expression's value there.
struct Anchor {
    GpuCase input;
    V4 expected;
};

// Each anchor's four components within absolute + relative * |expected|; with `circular`
// (hash results) the difference is taken on the 0..1 circle.
void expectAnchors(const char* include, const std::string& expression, const std::vector<Anchor>& anchors,
                   float absolute, float relative, bool circular = false) {
    SCOPED_TRACE(expression);
    std::vector<GpuCase> inputs;
    for (const Anchor& anchor : anchors) inputs.push_back(anchor.input);
    const std::vector<V4> gpu = evaluateOnGpu({include}, expression, inputs);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const V4 want = anchors[i].expected;
        const float got[4] = {gpu[i].x, gpu[i].y, gpu[i].z, gpu[i].w};
        const float expected[4] = {want.x, want.y, want.z, want.w};
        for (int c = 0; c < 4; ++c) {
            const float difference =
                circular ? circularDistance(got[c], expected[c]) : std::fabs(got[c] - expected[c]);
            EXPECT_LE(difference, absolute + relative * std::fabs(expected[c]))
                << "anchor " << i << " component " << c << ": gpu " << got[c] << ", expected " << expected[c];
        }
    }
}

}  // namespace

TEST(SharedGlsl, ColourAndSkyFunctionsGiveTheirWorkedValues) {
    // hsv2rgb(h, s, v) = v mix(1, clamp(|6 fract(h + (1, 2/3, 1/3)) - 3| - 1, 0, 1), s),
    // worked by hand.
    expectAnchors("common_functions.glsl", "vec4(hsv2rgb(a.x, a.y, a.z), 0.0)",
                  {{{{0.0f, 1.0f, 0.8f, 0}, {}}, {0.8f, 0.0f, 0.0f, 0}},
                   {{{0.6f, 0.5f, 0.8f, 0}, {}}, {0.4f, 0.56f, 0.8f, 0}},
                   {{{0.95f, 1.0f, 1.0f, 0}, {}}, {1.0f, 0.0f, 0.3f, 0}},
                   {{{0.33f, 0.25f, 0.5f, 0}, {}}, {0.3775f, 0.5f, 0.375f, 0}}},
                  2e-6f, 2e-6f);
    // The sun's colour, mix(hsv2rgb(0, 0.8 - 0.3 rd.y, 0.8), 1, s.y), worked by hand.
    expectAnchors("common_functions.glsl", "vec4(common_suncolor(a.xyz, b.xyz), 0.0)",
                  {{{{0, 1, 0, 0}, {0, 0.6f, 0.8f, 0}}, {0.92f, 0.76f, 0.76f, 0}},
                   {{{0.6f, 0, 0.8f, 0}, {0.6f, 0, 0.8f, 0}}, {0.8f, 0.16f, 0.16f, 0}},
                   {{{0.8f, -0.6f, 0, 0}, {0, 0.28f, 0.96f, 0}}, {0.856f, 0.29152f, 0.29152f, 0}}},
                  2e-6f, 2e-6f);
    // The sky (ray a.xyz, sun b.xyz, showsun b.w), computed once in double precision from
    // the gradient, glaze and sun colour formulas; where the discs are shown (showsun 1)
    // shine and shine2 stay below 0.995, so their 16000th and 30000th powers vanish. Straight
    // along the sun at the horizon it is the sun colour (0.8, 0.16, 0.16) plus the glaze
    // (0.5, 0.45, 0.4); with showsun 1 the second glaze adds 0.2 shine2^32 (1, 0.9, 0.8),
    // with any other value nothing.
    const V4 s1{0, 0.6f, 0.8f, 0}, s2{0.6f, 0, 0.8f, 0};
    const auto with = [](V4 sun, float showsun) { return V4{sun.x, sun.y, sun.z, showsun}; };
    const std::vector<Anchor> sky = {
        {{{0.6f, 0.8f, 0, 0}, with(s1, 0)}, {0.00560397f, 0.03136357f, 0.07000318f, 0}},
        {{{0, 0.28f, 0.96f, 0}, with(s1, 0)}, {0.2495362f, 0.3026793f, 0.3924774f, 0}},
        {{{0, 0.28f, 0.96f, 0}, with(s1, 1)}, {0.250553f, 0.3035945f, 0.3932909f, 0}},
        {{{0.48f, 0.6f, 0.64f, 0}, with(s1, 1)}, {0.2382621f, 0.2637158f, 0.3126896f, 0}},
        {{{0.48f, 0.6f, 0.64f, 0}, with(s1, 10)}, {0.07827709f, 0.1197294f, 0.1847017f, 0}},
        {{{0.6f, 0, 0.8f, 0}, with(s2, 0)}, {1.3f, 0.61f, 0.56f, 0}},
        {{{0.48f, 0.6f, 0.64f, 0}, with(s2, 0)}, {0.01727375f, 0.02258637f, 0.031259f, 0}},
        {{{0.8f, -0.6f, 0, 0}, with(s2, 1)}, {0.184324f, 0.003689973f, 0.003689576f, 0}},
        {{{0, -0.28f, 0.96f, 0}, with(s1, 0)}, {0.3313411f, 0.2294901f, 0.229476f, 0}},
    };
    expectAnchors("common_functions.glsl", "vec4(common_sky_impl(vec3(0.0), a.xyz, b.xyz, b.w), 0.0)", sky, 1e-5f,
                  1e-5f);
    // The plain sky is the sky without the sun, wherever it is looked at from.
    std::vector<Anchor> plain;
    for (const Anchor& anchor : sky)
        if (anchor.input.b.w != 1.0f) plain.push_back(anchor);
    expectAnchors("common_functions.glsl", "vec4(common_sky(vec3(1.0, 2.0, 3.0), a.xyz, b.xyz), 0.0)", plain, 1e-5f,
                  1e-5f);
    // The alley sky away from its disc: shine2 = (1 + dot(s, rd)) / 2 is 0.8 and 0.32 here,
    // its square times (1, 0.9, 0.8) worked by hand.
    expectAnchors("common_functions.glsl", "vec4(alley_sky(vec3(0.0), a.xyz, b.xyz), 0.0)",
                  {{{{0, 1, 0, 0}, s1}, {0.64f, 0.576f, 0.512f, 0}},
                   {{{0.8f, -0.6f, 0, 0}, s1}, {0.1024f, 0.09216f, 0.08192f, 0}}},
                  1e-5f, 1e-5f);
}

TEST(SharedGlsl, SunDiscAppearsOnlyWithShowSunOne) {
    // Looking straight up into a sun straight above: shine is exactly 1, so the disc adds
    // exactly 200 with showsun 1 and nothing with 0 or any other value (the ship passes
    // 10); the alley sky's disc adds 400 to its glow of (1, 0.9, 0.8). Worked by hand:
    // without the disc the sky there is the glaze, red 0.5 and blue 0.4; with showsun 1
    // the second glaze adds 0.2 * 0.8887^32 = 0.0046 red and 0.0037 blue.
    const V3 up{0, 1, 0};
    const std::vector<GpuCase> cases = {{v4(up), v4(up, 0.0f)}, {v4(up), v4(up, 1.0f)}, {v4(up), v4(up, 10.0f)}};
    const std::vector<V4> gpu = evaluateOnGpu(
        {"common_functions.glsl"},
        "vec4(common_sky_impl(vec3(0.0), a.xyz, b.xyz, b.w).xz, alley_sky(vec3(0.0), a.xyz, b.xyz).xz)", cases);
    const float red[] = {0.5f, 200.5046f, 0.5f}, blue[] = {0.4f, 200.4037f, 0.4f};
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(gpu[i].x, red[i], 1e-4f * red[i]) << "case " << i;
        EXPECT_NEAR(gpu[i].y, blue[i], 1e-4f * blue[i]) << "case " << i;
        EXPECT_NEAR(gpu[i].z, 401.0f, 1e-3f);
        EXPECT_NEAR(gpu[i].w, 400.8f, 1e-3f);
    }
    EXPECT_NEAR(gpu[1].x - gpu[0].x, 200.0f, 0.01f);
    EXPECT_EQ(gpu[2].x, gpu[0].x);
}

TEST(SharedGlsl, HashesGiveTheirWorkedValues) {
    // Inputs whose intermediates stay below 32, so that the GPU and the worked value differ
    // by float rounding only (8 ulps of 32 are 3e-5); a wrong constant or operation moves a
    // hash by a random amount instead. The values were worked out once step by step in
    // single precision from the formulas (common_hash at the origin: p = 17 fract(0.1) =
    // 1.7 on each axis, 1.7^3 * 5.1 = 25.0563, fract 0.0563), and are compared on the 0..1
    // circle, where 0 and 1 meet.
    expectAnchors("common_noise.glsl", "vec4(common_hash(a.xyz), 0.0, 0.0, 0.0)",
                  {{{{0, 0, 0, 0}, {}}, {0.05630302f, 0, 0, 0}},
                   {{{0, 0.5f, -0.25f, 0}, {}}, {0.7789593f, 0, 0, 0}},
                   {{{-0.3f, 0.2f, 0.1f, 0}, {}}, {0.4365339f, 0, 0, 0}},
                   {{{0.25f, -0.25f, 0.05f, 0}, {}}, {0.2168102f, 0, 0, 0}}},
                  1e-4f, 0.0f, true);
    expectAnchors("common_noise.glsl", "vec4(common_hash11(a.x), 0.0, 0.0, 0.0)",
                  {{{{0.5f, 0, 0, 0}, {}}, {0.3285542f, 0, 0, 0}},
                   {{{0.25f, 0, 0, 0}, {}}, {0.5700798f, 0, 0, 0}},
                   {{{-9.3f, 0, 0, 0}, {}}, {0.6780605f, 0, 0, 0}}},
                  1e-4f, 0.0f, true);
    expectAnchors("common_noise.glsl", "vec4(common_hash12(a.xy), 0.0, 0.0, 0.0)",
                  {{{{0.5f, 0.25f, 0, 0}, {}}, {0.9295497f, 0, 0, 0}},
                   {{{-9.3f, 0.5f, 0, 0}, {}}, {0.1485989f, 0, 0, 0}},
                   {{{1.0f, 2.0f, 0, 0}, {}}, {0.3192749f, 0, 0, 0}}},
                  1e-4f, 0.0f, true);
    expectAnchors("common_noise.glsl", "vec4(common_hash13(a.xyz), 0.0, 0.0, 0.0)",
                  {{{{0.5f, 0.25f, 0.125f, 0}, {}}, {0.1897879f, 0, 0, 0}},
                   {{{-9.3f, 0.5f, 0.25f, 0}, {}}, {0.7135859f, 0, 0, 0}},
                   {{{0.1f, 0.2f, 0.3f, 0}, {}}, {0.9351523f, 0, 0, 0}}},
                  1e-4f, 0.0f, true);
}

TEST(SharedGlsl, NoiseBlendsItsLatticeHashesWithTheCubicFade) {
    // Each noise input is followed by its eight lattice corners; the GPU evaluates
    // common_noise at the input and common_hash at the corners, and the host blends those
    // corner hashes with the fade weights f*f*(3-2f).
    const V3 inputs[] = {{0.3f, 0.7f, 0.1f}, {6.5f, 18.7f, 1.5f}, {-3.2f, 5.5f, 12.9f}, {29.38f, 16.0f, 7.37f},
                         {-15.26f, 1.63f, 100.5f}, {378.7f, 107.4f, -76.5f}};
    std::vector<GpuCase> cases;
    for (V3 x : inputs) {
        cases.push_back({v4(x, 0.0f), {}});
        const V3 i{std::floor(x.x), std::floor(x.y), std::floor(x.z)};
        for (int c = 0; c < 8; ++c)
            cases.push_back({v4(i + V3{float(c & 1), float((c >> 1) & 1), float(c >> 2)}, 1.0f), {}});
    }
    const std::vector<V4> gpu = evaluateOnGpu(
        {"common_noise.glsl"}, "vec4(a.w == 0.0 ? common_noise(a.xyz) : common_hash(a.xyz), 0.0, 0.0, 0.0)", cases);
    for (size_t n = 0; n < std::size(inputs); ++n) {
        const V3 f = fract(inputs[n]);
        const V3 u = f * f * (V3{3, 3, 3} - f * 2.0f);
        const float* corner = &gpu[n * 9 + 1].x;
        const auto h = [&](int c) { return corner[c * 4]; };
        const float z0 = mix(mix(h(0), h(1), u.x), mix(h(2), h(3), u.x), u.y);
        const float z1 = mix(mix(h(4), h(5), u.x), mix(h(6), h(7), u.x), u.y);
        EXPECT_NEAR(gpu[n * 9].x, mix(z0, z1, u.z), 1e-5f) << "input " << n;
    }
}

TEST(SharedGlsl, NoiseIsContinuousAndHashesStayInTheUnitRange) {
    // Many hashes of a grid: all in 0..1 and spread out; noise a hair apart stays close.
    std::vector<GpuCase> cases;
    for (int i = 0; i < 64; ++i) cases.push_back({{float(i) * 1.7f - 40.0f, float(i % 7) * 13.1f, 0.25f * float(i), 0}, {}});
    const std::vector<V4> gpu = evaluateOnGpu(
        {"common_noise.glsl"},
        "vec4(common_hash12(a.xy), common_hash13(a.xyz), common_noise(a.xyz), common_noise(a.xyz + 1e-3))", cases);
    float lowest = 1.0f, highest = 0.0f;
    for (const V4& v : gpu) {
        for (float h : {v.x, v.y, v.z}) {
            EXPECT_GE(h, 0.0f);
            EXPECT_LT(h, 1.0f);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
        EXPECT_NEAR(v.z, v.w, 0.02f);
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(SharedGlsl, CurlNoiseIsTheNormalisedGradientDifference) {
    // Each input is followed by the six points at +-e on each axis; the host builds
    // (dn/dy - dn/dz, dn/dz - dn/dx, dn/dx - dn/dy) from the GPU's noise there.
    const float e = 0.001f;
    const V3 inputs[] = {{29.38f, 16.0f, 7.37f}, {0.3f, 0.7f, 0.1f}, {-3.2f, 5.5f, 12.9f}};
    const V3 steps[] = {{e, 0, 0}, {-e, 0, 0}, {0, e, 0}, {0, -e, 0}, {0, 0, e}, {0, 0, -e}};
    std::vector<GpuCase> cases;
    for (V3 p : inputs) {
        cases.push_back({v4(p, 0.0f), {}});
        for (V3 d : steps) cases.push_back({v4(p, 1.0f), v4(d)});
    }
    const std::vector<V4> gpu = evaluateOnGpu(
        {"common_noise.glsl"},
        "a.w == 0.0 ? vec4(common_curlNoise(a.xyz, 0.001), 0.0) : vec4(common_noise(a.xyz + b.xyz), 0.0, 0.0, 0.0)",
        cases);
    for (size_t n = 0; n < std::size(inputs); ++n) {
        const auto noise = [&](int k) { return gpu[n * 7 + 1 + size_t(k)].x; };
        const V3 g{(noise(0) - noise(1)) / (2.0f * e), (noise(2) - noise(3)) / (2.0f * e),
                   (noise(4) - noise(5)) / (2.0f * e)};
        const V3 want = normalize({g.y - g.z, g.z - g.x, g.x - g.y});
        const V3 got = xyz(gpu[n * 7]);
        EXPECT_NEAR(got.x, want.x, 1e-5f) << "input " << n;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << "input " << n;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << "input " << n;
    }
}

TEST(SharedGlsl, SpecularModelGivesItsWorkedValues) {
    // (Fresnel(VdotH, metallic), GGX(NdotL, NdotV, NdotH, roughness, that Fresnel)) with
    // a = (NdotL, NdotV, NdotH, VdotH) and b = (roughness, metallic), computed once in
    // double precision from F = F0 + (1 - F0) 2^(VdotH (-5.55473 VdotH - 6.98316)),
    // F0 = mix(0.04, 1, metallic), D = r^4 / (3.14159 (NdotH^2 (r^4 - 1) + 1)^2),
    // k = (r + 1)^2 / 8 and G the two Schlick terms. By hand: a metal reflects fully (F = 1)
    // at any angle, and with roughness 1 and every dot product 1, D = 1/3.14159 and G = 1,
    // so the specular is 1 / (4 * 3.14159) = 0.0795775.
    expectAnchors("common_functions.glsl",
                  "vec4(Fresnel(a.w, b.y), GGX(a.x, a.y, a.z, b.x, Fresnel(a.w, b.y)), 0.0, 0.0)",
                  {{{{1, 1, 1, 1}, {1.0f, 1, 0, 0}}, {1.0f, 0.07957754f, 0, 0}},
                   {{{1, 1, 1, 1}, {1.0f, 0, 0, 0}}, {0.04016143f, 0.003195948f, 0, 0}},
                   {{{0.3f, 0.6f, 0.7f, 0.65f}, {0.5f, 0, 0, 0}}, {0.04811709f, 0.00231284f, 0, 0}},
                   {{{0.9f, 0.8f, 0.95f, 0.9f}, {0.1f, 1, 0, 0}}, {1.0f, 0.001099736f, 0, 0}},
                   {{{0.01f, 0.5f, 0.2f, 0.4f}, {0.5f, 0, 0, 0}}, {0.114795f, 0.003335311f, 0, 0}},
                   {{{0.9f, 0.8f, 0.95f, 0.15f}, {0.1f, 0, 0, 0}}, {0.465919f, 0.0005123877f, 0, 0}}},
                  0.0f, 2e-6f);
}

TEST(SharedGlsl, DistancePrimitivesMatchTheirDefinitions) {
    const std::vector<GpuCase> points = {
        {{0, 0, 0, 0}, {}},      {{2.5f, 0.3f, -0.2f, 0}, {}}, {{1.2f, 3.4f, 0.9f, 0}, {}},
        {{-0.4f, -2.2f, 0.1f, 0}, {}}, {{0.5f, 1.9f, 0.4f, 0}, {}}, {{3.0f, -4.0f, 2.0f, 0}, {}},
        {{0.2f, 2.3f, 0.1f, 0}, {}},   {{0.0f, 5.0f, 0.0f, 0}, {}},
    };
    const auto host = [](const GpuCase& c) {
        const V3 p = xyz(c.a);
        const V3 b{1.0f, 1.5f, 0.5f};
        const V3 d{std::fabs(p.x) - b.x, std::fabs(p.y) - b.y, std::fabs(p.z) - b.z};
        const V3 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
        const float box = length(outside) + std::min(vmax(d), 0.0f);
        const float sphere = length(p) - 1.5f;
        const float radial = std::sqrt(p.x * p.x + p.z * p.z);
        const float cylinder = std::max(radial - 1.0f, std::fabs(p.y) - 2.0f);
        const float capsule = std::fabs(p.y) < 2.0f ? radial - 0.5f
                                                    : length({p.x, std::fabs(p.y) - 2.0f, p.z}) - 0.5f;
        return V4{box, sphere, cylinder, capsule};
    };
    expectMatches({"fBox, fSphere, fCylinder, fCapsule", {"common_hg_sdf.glsl"},
                   "vec4(fBox(a.xyz, vec3(1.0, 1.5, 0.5)), fSphere(a.xyz, 1.5), fCylinder(a.xyz, 1.0, 2.0), "
                   "fCapsule(a.xyz, 0.5, 2.0))",
                   points, host, smoothTolerance});

    // The cone (radius 1 at y = 0, tip at y = 2) has its nearest point on the base disc,
    // the slanted side, the rim or the tip depending on where p is; one case for each.
    const std::vector<GpuCase> conePoints = {
        {{0.0f, -1.0f, 0.0f, 0}, {}},  // below the base: 1 from the disc
        {{0.0f, 5.0f, 0.0f, 0}, {}},   // above the tip: 3 from the tip
        {{3.0f, -1.0f, 0.0f, 0}, {}},  // below and beside the rim: to the rim circle
        {{0.0f, 1.0f, 0.0f, 0}, {}},   // inside, on the axis
        {{2.0f, 1.0f, 0.0f, 0}, {}},   // beside the side
    };
    const auto coneHost = [](const GpuCase& c) {
        const V3 p = xyz(c.a);
        // Distance in the (radial, height) plane to the triangle (0,0) (1,0) (0,2), signed.
        const float q = std::sqrt(p.x * p.x + p.z * p.z), y = p.y;
        const float sideLength = std::sqrt(5.0f);
        const float alongSide = std::clamp(((q - 1.0f) * -1.0f + y * 2.0f) / 5.0f, 0.0f, 1.0f);
        const float toSide = std::hypot(q - (1.0f - alongSide), y - 2.0f * alongSide);
        const float toBase = std::hypot(std::max(q - 1.0f, 0.0f), y);
        const bool inside = y >= 0.0f && (2.0f * q + y) <= 2.0f;
        const float outsideDistance = std::min(toSide, toBase);
        const float insideDistance = std::min(y, (2.0f - 2.0f * q - y) / sideLength);
        return v4(inside ? -insideDistance : outsideDistance);
    };
    expectMatches({"fCone", {"common_hg_sdf.glsl"}, "vec4(fCone(a.xyz, 1.0, 2.0), 0.0, 0.0, 0.0)", conePoints, coneHost,
                   smoothTolerance});
}

TEST(SharedGlsl, DomainAndBooleanOperatorsMatchTheirDefinitions) {
    std::vector<GpuCase> cases;
    for (float x : {-1000.0f, -700.0f, -13.0f, 0.0f, 100.0f, 146.0f, 2000.0f})
        for (float a : {0.4f, -1.3f}) cases.push_back({{x, 0.37f * x + 3.0f, a, 0}, {}});
    const auto host = [](const GpuCase& c) {
        // pR: v = cos(a) v + sin(a) (v.y, -v.x), checked through its x component.
        const float rotatedX = std::cos(c.a.z) * c.a.x + std::sin(c.a.z) * c.a.y;
        // pModInterval1 with cells of 290 limited to -2..2: cell index and offset.
        const float shifted = c.a.x + 145.0f;
        float cell = std::floor(shifted / 290.0f);
        float p = shifted - 290.0f * std::floor(shifted / 290.0f) - 145.0f;
        if (cell > 2.0f) p += 290.0f * (cell - 2.0f), cell = 2.0f;
        if (cell < -2.0f) p += 290.0f * (cell + 2.0f), cell = -2.0f;
        // Chamfered and stepped unions of two distances.
        const float a = c.a.x * 0.01f, b = c.a.y * 0.01f;
        const float chamfer = std::min(std::min(a, b), (a - 0.5f + b) * 0.70710678f);
        const float step = 0.5f / 4.0f, u = b - 0.5f, m = u - a + step;
        const float stairs =
            std::min(std::min(a, b), 0.5f * (u + a + std::fabs(m - 2.0f * step * std::floor(m / (2.0f * step)) - step)));
        return V4{rotatedX, p + 1000.0f * cell, chamfer, stairs};
    };
    expectMatches({"pR, pModInterval1, fOpUnionChamfer, fOpUnionStairs", {"common_hg_sdf.glsl"},
                   "vec4(rotatedX(a.xy, a.z), intervalCode(a.x), fOpUnionChamfer(a.x * 0.01, a.y * 0.01, 0.5), "
                   "fOpUnionStairs(a.x * 0.01, a.y * 0.01, 0.5, 4.0))",
                   cases, host, smoothTolerance,
                   "float rotatedX(vec2 v, float a) { pR(v, a); return v.x; }\n"
                   "float intervalCode(float p) { float c = pModInterval1(p, 290.0, -2.0, 2.0); return p + 1000.0 * c; }\n"});

    // pModPolar with 5 sectors: points away from the sector borders, in every quadrant.
    std::vector<GpuCase> polar;
    for (float angle : {0.1f, 1.0f, 2.2f, 3.0f, -0.5f, -2.0f, -2.9f})
        polar.push_back({{3.0f * std::cos(angle), 3.0f * std::sin(angle), 0, 0}, {}});
    const auto polarHost = [](const GpuCase& c) {
        const float sector = 2.0f * 3.14159265f / 5.0f;
        float a = std::atan2(c.a.y, c.a.x) + sector * 0.5f;
        const float r = std::hypot(c.a.x, c.a.y);
        float index = std::floor(a / sector);
        a = a - sector * std::floor(a / sector) - sector * 0.5f;
        if (std::fabs(index) >= 2.5f) index = std::fabs(index);
        return V4{std::cos(a) * r, std::sin(a) * r, index, 0};
    };
    expectMatches({"pModPolar", {"common_hg_sdf.glsl"}, "polar(a.xy)", polar, polarHost,
                   [](const GpuCase&, float) { return 1e-5f * 3.0f * 4.0f; },
                   "vec4 polar(vec2 p) { float c = pModPolar(p, 5.0); return vec4(p, c, 0.0); }\n"});
}

TEST(SharedGlsl, CameraDirectionJoinsTheClipDepthsZeroAndOne) {
    // A perspective-like clip-to-world matrix (columns below, with a w row) so the divide
    // by w matters.
    const float m[16] = {0.8f, 0.1f, 0.0f, 0.0f, 0.0f, 0.6f, 0.2f, 0.0f,
                         0.3f, -0.2f, -2.0f, -0.5f, 1.0f, 2.0f, 3.0f, 1.0f};
    const auto clipToWorld = [&](float x, float y, float z) {
        float out[4];
        for (int r = 0; r < 4; ++r) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
        return V3{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    };
    std::vector<GpuCase> cases;
    for (float x : {-1.0f, -0.3f, 0.0f, 0.7f})
        for (float y : {-0.9f, 0.4f, 1.0f}) cases.push_back({{x, y, 0, 0}, {}});
    std::string matrix = "mat4(";
    for (int i = 0; i < 16; ++i) matrix += std::to_string(m[i]) + (i < 15 ? ", " : ")");
    const std::vector<V4> gpu =
        evaluateOnGpu({"common_functions.glsl"}, "vec4(GetCameraDirection(a.xy, " + matrix + "), 0.0)", cases);
    for (size_t i = 0; i < cases.size(); ++i) {
        const V3 want = clipToWorld(cases[i].a.x, cases[i].a.y, 1.0f) - clipToWorld(cases[i].a.x, cases[i].a.y, 0.0f);
        EXPECT_NEAR(gpu[i].x, want.x, 1e-5f * (1.0f + std::fabs(want.x))) << "case " << i;
        EXPECT_NEAR(gpu[i].y, want.y, 1e-5f * (1.0f + std::fabs(want.y))) << "case " << i;
        EXPECT_NEAR(gpu[i].z, want.z, 1e-5f * (1.0f + std::fabs(want.z))) << "case " << i;
    }
}

TEST(SharedGlsl, PpVertCoversTheTargetWithUvFromZeroToOne) {
    // PP_VERT as the whole vertex stage of a pass over the shared quad: every pixel centre
    // gets UV = (x + 0.5) / width, (y + 0.5) / height.
    ensureGlContext();
    constexpr int kWidth = 8, kHeight = 4;
    SourceList* list = newSourceList();
    appendSource(list, copyEmbeddedText("common_functions.glsl", nullptr));
    appendSource(list,
                 "#ifdef VERTEX\nPP_VERT\n#endif\n"
                 "#ifdef FRAGMENT\nin vec2 UV;\nout vec4 out_Color;\nvoid main() { out_Color = vec4(UV, 0.0, 1.0); }\n#endif\n");
    ShaderProgram program{};
    RenderTarget target{};
    const TextureFormat format{GL_RGBA32F, GL_RGBA, GL_FLOAT, kWidth, kHeight};
    Mesh* quad = nullptr;
    const std::string printed = captureConsole([&] {
        buildProgram(&program, list, kProgramVertexFragment);
        createRenderTarget(&target, {.width = kWidth, .height = kHeight, .formats = &format});
        quad = createQuadMesh();
    });
    EXPECT_EQ(printed.find("GLSL"), std::string::npos) << printed;
    ASSERT_TRUE(program.linked);
    bindRenderTarget(&target, GL_FRAMEBUFFER);
    setViewport(&target);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program.program);
    drawMesh(quad, GL_TRIANGLES);
    V4 pixels[kWidth * kHeight];
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, pixels);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    unbindRenderTarget();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const V4 p = pixels[y * kWidth + x];
            EXPECT_NEAR(p.x, (float(x) + 0.5f) / kWidth, 1e-5f) << x << "," << y;
            EXPECT_NEAR(p.y, (float(y) + 0.5f) / kHeight, 1e-5f) << x << "," << y;
            EXPECT_EQ(p.w, 1.0f) << x << "," << y;
        }
    }
    destroyMesh(quad);
    destroyRenderTarget(&target);
    destroyProgram(&program);
}

TEST(SharedGlsl, TerVertCastsRaysFromTheCameraThroughEachPixel) {
    // TER_VERT over the shared quad with a Common block holding a camera position and a
    // clip-to-world matrix (with a w row): per pixel, rayOrigin is the camera and
    // rayDirection the world point at clip depth 1 minus the one at depth 0.
    ensureGlContext();
    constexpr int kWidth = 8, kHeight = 4;
    // Columns; the w row (0, 0, -0.4, 1) depends on the clip depth only, as for a camera.
    const float clipToWorld[16] = {2.0f, 0.0f, 0.1f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f,
                                   0.5f, 0.2f, -3.0f, -0.4f, 10.0f, 20.0f, 30.0f, 1.0f};
    const float camera[3] = {5.0f, -3.0f, 7.0f};
    uint8_t block[kCommonBytes] = {};
    std::memcpy(block + kCommonClipToWorld, clipToWorld, sizeof(clipToWorld));
    std::memcpy(block + kCommonCameraPosition, camera, sizeof(camera));

    SourceList* list = newSourceList();
    appendSource(list, copyEmbeddedText("common_uniforms.glsl", nullptr));
    appendSource(list, copyEmbeddedText("common_functions.glsl", nullptr));
    appendSource(list,
                 "#ifdef VERTEX\nTER_VERT\n#endif\n"
                 "#ifdef FRAGMENT\nin vec2 UV;\nin vec3 rayOrigin;\nin vec3 rayDirection;\n"
                 "layout(location = 0) out vec4 out_Ray;\nlayout(location = 1) out vec4 out_Origin;\n"
                 "void main() { out_Ray = vec4(rayDirection, UV.x); out_Origin = vec4(rayOrigin, UV.y); }\n#endif\n");
    ShaderProgram program{};
    RenderTarget target{};
    const TextureFormat formats[2] = {{GL_RGBA32F, GL_RGBA, GL_FLOAT, kWidth, kHeight},
                                      {GL_RGBA32F, GL_RGBA, GL_FLOAT, kWidth, kHeight}};
    Mesh* quad = nullptr;
    const std::string printed = captureConsole([&] {
        buildProgram(&program, list, kProgramVertexFragment);
        createRenderTarget(&target, {.width = kWidth, .height = kHeight, .formats = formats, .count = 2});
        quad = createQuadMesh();
    });
    EXPECT_EQ(printed.find("GLSL"), std::string::npos) << printed;
    ASSERT_TRUE(program.linked);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, kCommonBytes, block, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kCommonBinding, buffer);
    bindRenderTarget(&target, GL_FRAMEBUFFER);
    setViewport(&target);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program.program);
    drawMesh(quad, GL_TRIANGLES);
    V4 rays[kWidth * kHeight], origins[kWidth * kHeight];
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, rays);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, origins);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
    glBindBufferBase(GL_UNIFORM_BUFFER, kCommonBinding, 0);
    unbindRenderTarget();

    const auto toWorld = [&](float x, float y, float z) {
        float out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = clipToWorld[r] * x + clipToWorld[4 + r] * y + clipToWorld[8 + r] * z + clipToWorld[12 + r];
        return V3{out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float u = (float(x) + 0.5f) / kWidth, v = (float(y) + 0.5f) / kHeight;
            const V3 want = toWorld(2 * u - 1, 2 * v - 1, 1.0f) - toWorld(2 * u - 1, 2 * v - 1, 0.0f);
            const V4 ray = rays[y * kWidth + x], origin = origins[y * kWidth + x];
            // The vertex rays are interpolated across the quad. That is exact: w depends on
            // the clip depth only (as for every camera), so the ray is affine in x and y.
            EXPECT_NEAR(ray.x, want.x, 1e-4f * (1.0f + std::fabs(want.x))) << x << "," << y;
            EXPECT_NEAR(ray.y, want.y, 1e-4f * (1.0f + std::fabs(want.y))) << x << "," << y;
            EXPECT_NEAR(ray.z, want.z, 1e-4f * (1.0f + std::fabs(want.z))) << x << "," << y;
            EXPECT_NEAR(ray.w, u, 1e-5f);
            EXPECT_NEAR(origin.w, v, 1e-5f);
            EXPECT_EQ(origin.x, camera[0]);
            EXPECT_EQ(origin.y, camera[1]);
            EXPECT_EQ(origin.z, camera[2]);
        }
    }
    glDeleteBuffers(1, &buffer);
    destroyMesh(quad);
    destroyRenderTarget(&target);
    destroyProgram(&program);
}
