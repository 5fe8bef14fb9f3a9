// Deferred shading: lights every sample of the 4-sample G-buffer with one sun and the GGX
// specular model, resolves the samples, and writes the mean colour, the mean normal (not
// renormalised) and the mean radial distance from the camera for the later passes.
// Samples with an emission value above 0 are pre-lit and pass through as their albedo.
// Shadows are compiled out (USE_SHADOWS 0): the sun never casts any. The specular colour
// (unit 1) is carried through the G-buffer but does not enter the lighting.

#define USE_SHADOWS 0

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2DMS uAlbedoTex;
layout(binding = 2) uniform sampler2DMS uNormalTex;
layout(binding = 3) uniform sampler2DMS uRMETex;
layout(binding = 4) uniform sampler2DMS uAOTex;
layout(binding = 5) uniform sampler2DMS uDepthTex;
layout(location = 8) uniform float uFogExponent;

layout(location = 0) out vec3 out_Color;
layout(location = 1) out vec3 out_Normal;
layout(location = 2) out float out_Depth;

const int NumSamples = 4;
const vec3 SUN_COLOR = vec3(50.0);
const float INV_PI = 0.3183099;
const float MIN_DOT = 0.01;
const float FOG_DENSITY = 0.18e-3;  // fog is complete at 1 / FOG_DENSITY (about 5556 units)
const vec3 FOG_COLOR = 0.7 * vec3(0.5, 0.7, 1.0);

// Direct light of the sun at world point p; the sun vector of Common is used as a point.
// There is no ambient term.
vec3 DoLighting(vec3 p, vec3 n, vec3 albedo, float roughness, float metallic, float shadow)
{
    vec3 L = normalize(u_SunDirection - p);
    vec3 V = normalize(u_CameraPosition - p);
    vec3 H = normalize(L + V);
    float NdotL = max(dot(n, L), MIN_DOT);
    float NdotV = max(dot(n, V), MIN_DOT);
    float NdotH = max(dot(n, H), MIN_DOT);
    float VdotH = max(dot(V, H), MIN_DOT);

    float F = Fresnel(VdotH, metallic);
    float brdf = GGX(NdotL, NdotV, NdotH, roughness, F);
    vec3 diffuse = NdotL * INV_PI * albedo * (1.0 - F);
    vec3 direct = (1.0 - metallic) * diffuse + brdf * SUN_COLOR * NdotL * mix(vec3(1.0), albedo, metallic);
    return (1.0 - shadow) * direct;
}

// One sample of the G-buffer as the lighting reads it.
struct GSample {
    vec3 albedo;
    vec3 rme;
    float depth;
    vec3 normal;
    float ao;
};

GSample FetchSample(ivec2 pixel, int i)
{
    GSample s;
    s.albedo = texelFetch(uAlbedoTex, pixel, i).rgb;
    s.rme = texelFetch(uRMETex, pixel, i).rgb;
    s.depth = texelFetch(uDepthTex, pixel, i).r;
    s.normal = 2.0 * texelFetch(uNormalTex, pixel, i).rgb - 1.0;
    s.ao = texelFetch(uAOTex, pixel, i).r;
    return s;
}

bool SameSample(GSample a, GSample b)
{
    return a.albedo == b.albedo && a.rme == b.rme && a.depth == b.depth && a.normal == b.normal && a.ao == b.ao;
}

// The lit colour of one sample and its radial distance from the camera.
vec3 ShadeSample(GSample s, out float dist)
{
    vec4 world = u_ClipToWorld * vec4(2.0 * UV - 1.0, 2.0 * s.depth - 1.0, 1.0);
    vec3 p = world.xyz / world.w;
    dist = distance(u_CameraPosition, p);
    if (s.rme.z > 0.0) return s.albedo;
    vec3 lit = DoLighting(p, s.normal, s.albedo, s.rme.x, s.rme.y, 0.0) * s.ao;
    if (uFogExponent > 0.0) {
        float fog = clamp(pow(dist * FOG_DENSITY, uFogExponent), 0.0, 1.0);
        lit = mix(lit, FOG_COLOR, fog);
    }
    return lit;
}

void main()
{
    ivec2 pixel = ivec2(int(u_ScreenSize.x * UV.x), int(u_ScreenSize.y * UV.y));
    GSample first = FetchSample(pixel, 0);
    bool uniformPixel = true;
    for (int i = 1; i < NumSamples; ++i) uniformPixel = uniformPixel && SameSample(FetchSample(pixel, i), first);

    // Away from edges the four samples are one: shade it once and add it four times, the
    // same sums in the same order as shading each sample.
    float firstDist;
    vec3 firstColour = ShadeSample(first, firstDist);
    vec3 colour = firstColour;
    vec3 normalSum = first.normal;
    float distanceSum = firstDist;
    int shadedSamples = uniformPixel ? 1 : NumSamples;
    for (int i = 1; i < shadedSamples; ++i) {
        GSample s = FetchSample(pixel, i);
        float dist;
        colour += ShadeSample(s, dist);
        normalSum += s.normal;
        distanceSum += dist;
    }
    if (uniformPixel) {
        for (int i = 1; i < NumSamples; ++i) {
            colour += firstColour;
            normalSum += first.normal;
            distanceSum += firstDist;
        }
    }

    out_Color = colour / float(NumSamples);
    out_Normal = normalSum / float(NumSamples);
    out_Depth = distanceSum / float(NumSamples);
}
#endif
