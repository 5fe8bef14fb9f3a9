// Deferred shading: pre-lit pass-through, the lighting model against a host computation,
// the four-sample resolve of colour, normal and distance, and the fog switch.
#include "post/shading.h"
#include "post_test_support.h"

#include <algorithm>
#include <cmath>

using namespace post_test;

namespace {

// Double-precision vector for computing the expected shading on the host, away from the shader's
// float maths.
struct D3 {
    double x, y, z;
};
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 unit(D3 a) {
    const double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
// Rounds to the nearest 1/255, as an 8-bit unorm target stores it: 0.5 becomes 128/255, about
// 0.50196, while 0.2 stays 51/255 exactly.
double unorm8(double v) { return std::round(v * 255.0) / 255.0; }

// The world point of pixel (x, y) at G-buffer depth d under the test camera.
D3 worldPoint(int x, int y, double depth, double scale) {
    // Pixel centres, so x = 0 of a 160-wide window gives u = 0.5/160.
    const double u = (x + 0.5) / windowWidth, v = (y + 0.5) / windowHeight;
    // Clip coordinates -1..1 times the diagonal of the clipToWorld matrix that uploadCommon
    // writes; depth 0..1 maps to -1..1, so depth 1 gives z = scale.
    return {scale * (2 * u - 1), scale * (2 * v - 1), scale * (2 * depth - 1)};
}

// The lighting model, computed independently in double precision.
Rgb hostLighting(const GSample& s, int x, int y) {
    const D3 p = worldPoint(x, y, s.depth, kWorldScale);
    const D3 camera = {kCameraPosition[0], kCameraPosition[1], kCameraPosition[2]};
    const D3 sun = {kSunPoint[0], kSunPoint[1], kSunPoint[2]};
    const D3 n = {s.normal.r, s.normal.g, s.normal.b};
    const double roughness = unorm8(s.rme.r), metallic = unorm8(s.rme.g);
    // The sun is used as a point, so L changes from pixel to pixel just as V does; H is their half
    // vector.
    const D3 L = unit(sun - p), V = unit(camera - p), H = unit(L + V);
    // Clamping each dot product to 0.01 keeps the divisions in G and brdf finite for surfaces
    // facing away.
    const double NdotL = std::max(dot(n, L), 0.01), NdotV = std::max(dot(n, V), 0.01);
    const double NdotH = std::max(dot(n, H), 0.01), VdotH = std::max(dot(V, H), 0.01);
    // The distribution works with roughness to the fourth power; with roughness 1, a = 1 and D =
    // 1/pi.
    const double a = roughness * roughness * roughness * roughness;
    const double dd = NdotH * NdotH * (a - 1) + 1;
    const double D = a / (3.14159 * dd * dd);
    const double k = (roughness + 1) * (roughness + 1) * 0.125;
    const double G = NdotL / (NdotL * (1 - k) + k) * NdotV / (NdotV * (1 - k) + k);
    const double F0 = 0.04 + (1.0 - 0.04) * metallic;
    // Schlick's Fresnel with the fifth power replaced by an exponent of 2.
    const double F = F0 + (1 - F0) * std::pow(2.0, VdotH * (-5.55473 * VdotH - 6.98316));
    const double brdf = D * F * G / (4 * NdotL * NdotV);
    const double albedo[3] = {s.albedo.r, s.albedo.g, s.albedo.b};
    double out[3];
    for (int c = 0; c < 3; ++c) {
        const double diffuse = NdotL * 0.3183099 * albedo[c] * (1 - F);
        const double tint = 1 + (albedo[c] - 1) * metallic;
        // Metal removes the diffuse term and tints the specular term toward the albedo; occlusion
        // scales both.
        out[c] = ((1 - metallic) * diffuse + brdf * 50.0 * NdotL * tint) * s.ao;
    }
    return {float(out[0]), float(out[1]), float(out[2])};
}

// Shades the G-buffer as last written and reads back colour attachment 0 as RGB floats.
std::vector<float> shade() {
    shadeGBuffer();
    return readTexture(texture(&shadingTarget, 0), 3);
}

// R11F/G11F keep 6 mantissa bits, B10F 5, and the conversion may truncate: up to 3.1 %.
void expectNear(Rgb actual, Rgb expected, double relative = 0.035) {
    // The absolute 1e-3 keeps the check meaningful for expected values near zero.
    EXPECT_NEAR(actual.r, expected.r, 1e-3 + relative * std::fabs(expected.r));
    EXPECT_NEAR(actual.g, expected.g, 1e-3 + relative * std::fabs(expected.g));
    EXPECT_NEAR(actual.b, expected.b, 1e-3 + relative * std::fabs(expected.b));
}

}  // namespace

TEST(PostShading, ProgramsBuildWithoutCompilerMessages) {
    const std::string& console = ensurePostChain();
    // The console is captured only on the first build and kept, so every test sees the same
    // start-up messages.
    EXPECT_EQ(console.find("GLSL"), std::string::npos) << console;
    EXPECT_EQ(console.find("not complete"), std::string::npos) << console;
}

TEST(PostShading, PreLitSamplePassesThroughUnchangedEvenInFog) {
    ensurePostChain();
    quietVariables();
    postVariables.fogExponent = 2.0f;
    // Emission 1 with occlusion 0 and fog on: the colour must still equal the albedo bit for bit,
    // which works because 0.5, 0.25 and 0.75 fit the float target exactly.
    uploadCommon(10000.0f);  // every point lies far inside the fog
    writeGBuffer(GSample{{0.5f, 0.25f, 0.75f}, {0, 1, 0}, {0.5f, 0.0f, 1.0f}, 0.0f, 0.9f});
    const std::vector<float> colour = shade();
    // Back to the standard camera scale before any expectation can end the test early.
    uploadCommon();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{37, 21}, std::pair{windowWidth - 1, windowHeight - 1}}) {
        const Rgb c = texelRgb(colour, windowWidth, x, y);
        EXPECT_EQ(c.r, 0.5f);
        EXPECT_EQ(c.g, 0.25f);
        EXPECT_EQ(c.b, 0.75f);
    }
}

TEST(PostShading, LitSampleMatchesTheLightingModel) {
    ensurePostChain();
    quietVariables();
    const GSample cases[] = {
        {{0.5f, 0.25f, 0.75f}, {0, 1, 0}, {0.5f, 0.0f, 0.0f}, 1.0f, 0.5f},            // rough dielectric
        {{0.75f, 0.5f, 0.25f}, {0.5f, 0.75f, -0.25f}, {0.2f, 1.0f, 0.0f}, 0.5f, 0.3f},  // metal: no diffuse
        {{0.25f, 0.5f, 0.5f}, {0, 0, 1}, {1.0f, 0.5f, 0.0f}, 0.75f, 0.7f},            // half metal, facing the camera
    };
    for (const GSample& s : cases) {
        writeGBuffer(s);
        const std::vector<float> colour = shade();
        // Three pixels, so the light and view directions differ between checks.
        for (const auto& [x, y] : {std::pair{5, 80}, std::pair{37, 21}, std::pair{150, 44}}) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y << " roughness " << s.rme.r);
            expectNear(texelRgb(colour, windowWidth, x, y), hostLighting(s, x, y));
        }
    }
}

TEST(PostShading, EdgePixelGetsTheMeanOfItsFourSamples) {
    ensurePostChain();
    quietVariables();
    const GSample samples[4] = {
        {{1.0f, 0.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, 1, 0.25f},
        {{0.0f, 1.0f, 0.0f}, {1, 0, 0}, {0, 0, 1}, 1, 0.5f},
        {{0.0f, 0.0f, 1.0f}, {0, 0, 1}, {0, 0, 1}, 1, 0.75f},
        {{0.5f, 0.5f, 0.5f}, {0, -1, 0}, {0, 0, 1}, 1, 1.0f},
    };
    // Every pixel gets the same four samples; the resolve must average them.
    writeGBuffer(samples);
    const std::vector<float> colour = shade();
    const std::vector<float> normal = readTexture(texture(&shadingTarget, 1), 3);
    const std::vector<float> distance = readTexture(texture(&shadingTarget, 2), 1);
    const int x = 90, y = 30;
    // All four are emissive, so the colour is the mean albedo: (1 + 0 + 0 + 0.5) / 4 = 0.375 per
    // channel.
    expectNear(texelRgb(colour, windowWidth, x, y), {0.375f, 0.375f, 0.375f});
    // Decoded normals averaged: (0,1,0) + (1,0,0) + (0,0,1) + (0,-1,0) over four gives (0.25, 0,
    // 0.25).
    const Rgb n = texelRgb(normal, windowWidth, x, y);
    EXPECT_FLOAT_EQ(n.r, 0.25f);
    EXPECT_FLOAT_EQ(n.g, 0.0f);
    EXPECT_FLOAT_EQ(n.b, 0.25f);
    double meanDistance = 0;
    const D3 camera = {kCameraPosition[0], kCameraPosition[1], kCameraPosition[2]};
    // The mean of the four distances, not the distance at the mean depth.
    for (const GSample& s : samples) {
        const D3 d = worldPoint(x, y, s.depth, kWorldScale) - camera;
        meanDistance += std::sqrt(dot(d, d)) / 4;
    }
    EXPECT_NEAR(distance[size_t(y * windowWidth + x)], meanDistance, 1e-3 * meanDistance);
}

TEST(PostShading, FogOnlyWithAPositiveExponent) {
    ensurePostChain();
    quietVariables();
    uploadCommon(10000.0f);  // beyond 5556 units the fog is complete
    const GSample lit = {{0.5f, 0.5f, 0.5f}, {0, 1, 0}, {0.5f, 0.0f, 0.0f}, 1.0f, 0.9f};
    writeGBuffer(lit);
    postVariables.fogExponent = 1.0f;
    // With complete fog the lit result is the fog colour alone, whatever the lighting gives.
    expectNear(texelRgb(shade(), windowWidth, 10, 10), {0.35f, 0.49f, 0.7f});
    postVariables.fogExponent = 0.0f;
    // An exponent of 0 turns fog off, so the blue channel must leave the fog value by more than
    // 0.05.
    const Rgb clear = texelRgb(shade(), windowWidth, 10, 10);
    uploadCommon();
    EXPECT_GT(std::fabs(clear.b - 0.7f), 0.05f) << "no fog colour without an exponent";
}
