// Shared shading helpers: colour conversion, sky and sun colours, the specular model and
// the vertex stages of image-space passes and terrains.
//
//   saturate(x)                          x clamped to 0..1.
//   hsv2rgb(h, s, v)                     smooth HSV to RGB, all in 0..1.
//   common_suncolor(rd, s)               sun-tinted colour toward rd for sun direction s.
//   common_sky_impl(ro, rd, s, showsun)  sky colour along rd; the sun disc only when
//                                        showsun == 1, glaze and gradient always.
//   common_sky(ro, rd, s)                common_sky_impl without the sun disc.
//   alley_sky(ro, rd, s)                 a brighter, wider-glowing sky for the wires' fog.
//   Fresnel(VdotH, metallic)             Schlick reflectance (spherical-Gaussian form).
//   GGX(NdotL, NdotV, NdotH, roughness, F)  Cook-Torrance specular with the GGX normal
//                                        distribution; F is Fresnel()'s result.
//   common_structureDirect(N, rd, L, albedo, roughness, sun, minDot, F)  diffuse plus GGX
//                                        sunlight (metallic 0) with the dot products
//                                        clamped below at minDot; F receives the Fresnel
//                                        term. The terrains' direct light.
//   common_windowDepth(p, worldToClip)   the 0..1 window depth of the world point p.
//   GetCameraDirection(xy, clipToWorld)  unnormalised world ray through clip point xy.
//   common_pixelFootprint(t, fov, width) width in world units of one pixel at distance t,
//                                        for a vertical field of view of fov degrees
//                                        over width pixels.
//   PP_VERT                              whole vertex stage of a full-screen pass: input
//                                        in_QuadCoord (location 0), output UV.
//   TER_VERT                             whole vertex stage of a terrain: input ScreenPos
//                                        (location 0), outputs UV, rayOrigin, rayDirection.
//   GBUFFER_OUTPUTS                      the G-buffer's fragment outputs in attachment
//                                        order: out_Albedo, out_Specular, out_Normal,
//                                        out_RME (locations 0..3, vec3), out_AO (4, float).
//   TER_FRAG                             a terrain's fragment inputs (TER_VERT's outputs),
//                                        GBUFFER_OUTPUTS and
//     common_writePreLit(colour, N, roughness, depth)  writes a pixel the terrain has lit
//         itself (emission flag 1: the shading pass passes its colour through) with the
//         unit normal N and its own window depth.
//
// What the structure terrains share:
//   StructureMarch                       a march's far limit, step count, step cap and fog.
//   STRUCTURE_TERRAIN_STEPS              expanded by a structure terrain after it has
//       defined its scene field `float geometry(vec3 p)` (ground and structures); defines
//     common_structureMarch(ro, rd, march, sun, fog)  marches from t = 1 until the field
//         is within 0.0025 t or t passes march.farLimit (a miss: the result is above it).
//         With march.fogWeight > 0 every step also samples a shadowed fog, and fog is the
//         sample sum over the stop index times the weight (0 without fog; see the macro).
//         The fog's light is marched at every march.fogShadowStride-th sample and
//         interpolated linearly between; the samples after the last marched one keep its
//         light.
//     common_structureReached(ro, rd, t, march)  whether the march stopped on the surface:
//         within the far limit and the field within 0.0025 t there. A march with a short
//         step cap can also stop by running out of steps in the open (steps x cap away at
//         most); its programs show the sky there, as beyond the far limit.
//     common_structureRefine(ro, rd, t)  three steps that settle t onto the surface, one
//         pixel footprint in front of it.
//     common_structureNormal(p)          central differences, step 0.202.
//     common_structureShadow(ro, rd, extra, ending)  0 in shadow; what a lit ray returns
//         is the ending rule's (COMMON_SHADOW_*).
//     common_structureOcclusion(p, n, d, k)  1 minus the field's shortfall at k points
//         along n spaced d apart, the far ones weighing less.
//
// What the landscape terrains (the coast and the ship scene's land) share:
//   OBJECT_TERRAIN, OBJECT_WATER, OBJECT_SKY  what a landscape's ray meets.
//   Probe                                what a point of the scene field is near.
//   Shade                                a shaded landscape point.
//   WaterLook                            how a landscape's water lights its shore and foam.
//   common_foamWave(x, c, time, gain)    one foam band breaking along the shore: x the shore
//       weight, c how far out the water is, time the band's phase.
//   common_waterColour(p, V, L, coast, fog, light, sky, realTime, look, w)  the water's
//       colour at p (coast a tenth of the water depth, light its indirect plus direct
//       light) before its reflection; w receives (the cosine of the view to the vertical,
//       the reflection strength before the Fresnel term).
//   LANDSCAPE_TERRAIN_MARCHES            expanded by a landscape terrain after it has
//       declared the uniforms uFOV and iResolution (locations 8 and 9) and defined CMAX,
//       MARCH_STEPS, MARCH_PRECISION, REFINE_STEPS, SHADOW_STEPS, SHADOW_REACH,
//       fTerrain(p, normal), fTerrainDistance(p, lodDistance) and viewLodLimit(rd) (the
//       farthest distance whose detail a view ray along rd takes); defines
//     pixelFootprint(t)                  the width of one pixel at distance t.
//     geometryDistance(p, lodDistance, waterLift)  the land or the water plane at height 0
//         (raised by waterLift, out of the way of a ray that must not meet it), the nearer.
//     LandscapeRay, landscapeMarch(ray, probe)  one march for the view ray and its
//         reflection: the distance t along the ray and what it met (the sky past CMAX).
//     viewRay(ro, rd), reflectionRay(p, rd, eyeDistance)  the two rays' march settings; the
//         reflection sees the sky when it climbs above 500 or runs 4000.
//     calcShadow(ro, rd, extra, eyeDistance)  soft shadow toward rd, 0 in shadow.
//   LANDSCAPE_TERRAIN_MAIN               expanded after TER_FRAG, shadePoint(ro, rd, t,
//       object, ground, N, quality) and DITHER; defines main(): the march, the shading,
//       the water's reflection and the pre-lit G-buffer write.
//
// Programs that do not list "common_uniforms.glsl" include this file too (texture painters,
// post passes), so only macro bodies may read the Common block: a macro is compiled only
// where a program expands it.

const vec3 COMMON_GLAZE_TINT = vec3(1.0, 0.9, 0.8);

float saturate(float x)
{
    return clamp(x, 0.0, 1.0);
}

// h, s, v in 0..1 -> rgb, with the hue wheel blended smoothly between its six sectors.
vec3 hsv2rgb(float h, float s, float v)
{
    const vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(vec3(h) + K.xyz) * 6.0 - K.www);
    return v * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), s);
}

// Reddish toward the horizon, white when the sun stands high (s.y near 1).
vec3 common_suncolor(vec3 rd, vec3 s)
{
    return mix(hsv2rgb(0.0, 0.8 - 0.3 * rd.y, 0.8), vec3(1.0), s.y);
}

// ro is the ray origin (unused: the sky is at infinity), rd the unit view ray, s the unit
// sun direction; showsun == 1 adds the hard sun disc and its second, offset highlight.
vec3 common_sky_impl(vec3 ro, vec3 rd, vec3 s, float showsun)
{
    const float SUN_DISC_POWER = 16000.0;
    const float SUN_GLAZE_POWER = 16.0;
    const float HIGHLIGHT_DISC_POWER = 30000.0;
    const float HIGHLIGHT_GLAZE_POWER = 32.0;
    const vec3 HIGHLIGHT_OFFSET = vec3(0.6, 0.3, 0.3);

    float shine = max(0.0, dot(s, rd));
    float hard = 200.0 * pow(shine, SUN_DISC_POWER);
    vec3 glaze = pow(shine, SUN_GLAZE_POWER) * COMMON_GLAZE_TINT * 0.5;
    if (showsun == 1.0) {
        float shine2 = max(0.0, dot(normalize(s + HIGHLIGHT_OFFSET), rd));
        hard += 100.0 * pow(shine2, HIGHLIGHT_DISC_POWER);
        glaze += pow(shine2, HIGHLIGHT_GLAZE_POWER) * COMMON_GLAZE_TINT * 0.2;
    }
    vec3 blue = hsv2rgb(0.6, 0.6 + 0.4 * rd.y, clamp(0.5 - 0.5 * rd.y, 0.0, 1.0)) * (0.1 + s.y);
    vec3 red = common_suncolor(rd, s) * shine * shine;
    blue = mix(red, blue, smoothstep(0.0, 1.0, clamp(2.0 * rd.y - 0.2 + s.y, 0.0, 1.0)));
    return showsun == 1.0 ? blue + hard + glaze : blue + glaze;
}

// The sky without a sun disc.
vec3 common_sky(vec3 ro, vec3 rd, vec3 s)
{
    return common_sky_impl(ro, rd, s, 0.0);
}

// A hard sun disc plus a glow over the whole half-sphere facing s.
vec3 alley_sky(vec3 ro, vec3 rd, vec3 s)
{
    float shine = max(0.0, dot(s, rd));
    float shine2 = max(0.0, 0.5 * (1.0 + dot(s, rd)));
    return 400.0 * pow(shine, 16000.0) + shine2 * shine2 * COMMON_GLAZE_TINT;
}

// Reflectance at the half-vector angle: F0 = 0.04 for dielectrics, 1 for metals.
float Fresnel(float VdotH, float metallic)
{
    const float F0_DIELECTRIC = 0.04;
    const float SG_A = -5.55473;
    const float SG_B = -6.98316;
    float F0 = mix(F0_DIELECTRIC, 1.0, metallic);
    return F0 + (1.0 - F0) * exp2(VdotH * (SG_A * VdotH + SG_B));
}

// Specular BRDF D*F*G / (4 NdotL NdotV); the dot products must be clamped above 0.
float GGX(float NdotL, float NdotV, float NdotH, float roughness, float F)
{
    const float PI_GGX = 3.14159;
    float r2 = roughness * roughness;
    float a = r2 * r2;
    float d = NdotH * NdotH * (a - 1.0) + 1.0;
    float D = a / (PI_GGX * d * d);
    float k = (roughness + 1.0) * (roughness + 1.0) * 0.125;
    float G = NdotL / (NdotL * (1.0 - k) + k) * NdotV / (NdotV * (1.0 - k) + k);
    return D * F * G / (4.0 * NdotL * NdotV);
}

// Sunlight on a surface: Lambert diffuse (without the sun's colour, as the terrains light
// it) plus the GGX highlight.
vec3 common_structureDirect(vec3 N, vec3 rd, vec3 L, vec3 albedo, float roughness, vec3 sun, float minDot,
                            out float F)
{
    const float INV_PI = 0.3183099;
    vec3 V = -rd;
    vec3 H = normalize(L + V);
    float NdotL = max(minDot, dot(N, L));
    float NdotV = max(minDot, dot(N, V));
    float NdotH = max(minDot, dot(N, H));
    float VdotH = max(minDot, dot(V, H));
    F = Fresnel(VdotH, 0.0);
    float brdf = GGX(NdotL, NdotV, NdotH, roughness, F);
    return NdotL * INV_PI * (1.0 - F) * albedo + brdf * sun * NdotL;
}

float common_windowDepth(vec3 p, mat4 worldToClip)
{
    vec4 q = worldToClip * vec4(p, 1.0);
    return 0.5 * q.z / q.w + 0.5;
}

// What a lit shadow ray returns: 1 after its steps (hard shadows); 1 as soon as it is more
// than COMMON_SHADOW_REACH away; or its penumbra estimate, early once it climbs above
// COMMON_SHADOW_CEILING, where nothing stands.
const int COMMON_SHADOW_HARD = 0;
const int COMMON_SHADOW_HARD_NEAR = 1;
const int COMMON_SHADOW_SOFT = 2;
const float COMMON_SHADOW_REACH = 1000.0;
const float COMMON_SHADOW_CEILING = 800.0;

struct StructureMarch {
    float farLimit;
    int steps;
    float stepCap;        // the largest single step
    float fogWeight;      // 0: no fog accumulation
    int fogShadowEnding;  // the shadow rule of the fog samples
    int fogShadowStride;  // the fog's light is marched at every this many samples (1: at each)
};

// World point at clip depth 1 minus world point at clip depth 0, each divided by its w.
vec3 GetCameraDirection(vec2 xy, mat4 clipToWorld)
{
    vec4 deep = clipToWorld * vec4(xy, 1.0, 1.0);
    vec4 middle = clipToWorld * vec4(xy, 0.0, 1.0);
    return deep.xyz / deep.w - middle.xyz / middle.w;
}

const float COMMON_HALF_DEGREE = 0.00873;  // pi / 360: half a degree in radians

float common_pixelFootprint(float t, float fovDegrees, float widthPixels)
{
    return t * 2.0 * sin(fovDegrees * COMMON_HALF_DEGREE) / widthPixels;
}

const int OBJECT_TERRAIN = 0;
const int OBJECT_WATER = 1;
const int OBJECT_SKY = 2;

// What a point of a landscape's field is near: which object, the terrain normal there and
// the terrain's own distance (for a water point: how far the sea floor lies below it).
struct Probe {
    int object;
    vec3 normal;
    float ground;
};

// A shaded landscape point: colour, window depth, output normal, roughness, and for water
// w = (cosine of the view to the vertical, reflection strength before the Fresnel term).
struct Shade {
    vec3 colour;
    float depth;
    vec3 normal;
    float roughness;
    vec2 w;
};

struct WaterLook {
    float shoreStart;  // the shore weight is this minus a tenth of the water depth
    float baseGain;    // of the water's own light
    float waveGain;    // of the foam bands
    float secondFoam;  // weight of the second band, 2.1 behind the first
};

float common_foamWave(float x, float c, float time, float gain)
{
    const float WAVE_PI = 3.14159265;
    float q = 0.25 * time;
    float f = fract(q);
    float o = sin(f * WAVE_PI + 0.5);
    o *= o;
    float arg = o + x * WAVE_PI - 2.0 * (f * WAVE_PI - o);
    x *= clamp(-0.12 + 0.2 * sin(arg), 0.0, 1.0);
    x *= c * c * gain;
    float fade = 1.0 - min(1.0, 1.5 * fract(q + 0.4));
    return x * fade * fade;
}

// The bands run along the shore and drift with the real time, slowly swaying along it.
vec3 common_waterColour(vec3 p, vec3 V, vec3 L, float coast, float fog, vec3 light, vec3 sky, float realTime,
                        WaterLook look, out vec2 w)
{
    w.x = max(0.01, V.y);
    float shore = clamp(look.shoreStart - coast, 0.0, 1.0);
    float phase = 0.25 * realTime + 0.2 * sin(realTime + 0.001 * p.x + 0.005 * p.z);
    float c2 = clamp(coast, 0.0, 1.0);
    float foam = common_foamWave(shore, c2, phase, look.waveGain)
                 + look.secondFoam * common_foamWave(shore, c2, phase + 2.1, look.waveGain);
    w.y = c2 + foam - fog;
    vec3 base = shore * light * look.baseGain;
    base = mix(base, vec3(1.5 * L.y), 2.0 * foam);
    return mix(base, sky, fog);
}

#define PP_VERT \
layout(location = 0) in vec4 in_QuadCoord; \
out vec2 UV; \
void main() \
{ \
    gl_Position = vec4(in_QuadCoord.xy, 0.0, 1.0); \
    UV = 0.5 * in_QuadCoord.xy + 0.5; \
}

#define TER_VERT \
layout(location = 0) in vec4 ScreenPos; \
out vec2 UV; \
out vec3 rayOrigin; \
out vec3 rayDirection; \
void main() \
{ \
    gl_Position = vec4(ScreenPos.xy, 0.0, 1.0); \
    UV = 0.5 * ScreenPos.xy + 0.5; \
    rayOrigin = u_CameraPosition; \
    rayDirection = GetCameraDirection(ScreenPos.xy, u_ClipToWorld); \
}

// The fog of a march is its sample sum divided by the index of the step the march stopped
// at: one less than the samples taken when it reached something or went past its far
// limit, all of them when its steps ran out. A march that stops on its first step
// (index 0) divides by one. Within the macro only block comments.
#define STRUCTURE_TERRAIN_STEPS \
float common_structureShadow(vec3 ro, vec3 rd, float extra, int ending) \
{ \
    const int STEPS = 40; \
    const float START = 0.1; \
    ro += START * rd; \
    float t = START; \
    float m = 1e9; \
    for (int i = 0; i < STEPS; ++i) { \
        vec3 p = ro + t * rd; \
        float d = geometry(p); \
        m = min(m, 4.0 * (d - 0.01) / t); \
        if (d < 0.0025 * t) return 0.0; \
        if (ending == COMMON_SHADOW_HARD_NEAR && t > COMMON_SHADOW_REACH) return 1.0; \
        if (ending == COMMON_SHADOW_SOFT && p.y > COMMON_SHADOW_CEILING) return m; \
        t += d + extra; \
    } \
    return ending == COMMON_SHADOW_SOFT ? m : 1.0; \
} \
float common_structureMarch(vec3 ro, vec3 rd, StructureMarch march, vec3 sun, out float fog) \
{ \
    const float FOG_SHADOW_STEP = 16.0; \
    const float FOG_SCALE = 0.1; \
    float t = 1.0; \
    float fogSum = 0.0; \
    /* The samples since the last marched light: that light, their noise sum, and the sum */ \
    /* of their noise weighted by how far along the stride each lies. */ \
    float runLight = 0.0; \
    float runNoise = 0.0; \
    float runRamp = 0.0; \
    int stop = march.steps; \
    for (int i = 0; i < march.steps; ++i) { \
        vec3 p = ro + t * rd; \
        if (march.fogWeight > 0.0) { \
            int along = i % march.fogShadowStride; \
            if (along == 0) { \
                float light = 2.0 * clamp(common_structureShadow(p, sun, FOG_SHADOW_STEP, march.fogShadowEnding), 0.0, 1.0); \
                fogSum += (runLight + 0.2) * runNoise + (light - runLight) * runRamp; \
                runLight = light; \
                runNoise = 0.0; \
                runRamp = 0.0; \
            } \
            float noise = common_fbm3(FOG_SCALE * p, u_ScreenSize.w); \
            runNoise += noise; \
            runRamp += float(along) / float(march.fogShadowStride) * noise; \
        } \
        float d = geometry(p); \
        if (d < 0.0025 * t || t > march.farLimit) { \
            stop = i; \
            break; \
        } \
        t += min(march.stepCap, d); \
    } \
    fogSum += (runLight + 0.2) * runNoise; \
    fog = march.fogWeight > 0.0 ? fogSum / float(max(stop, 1)) * march.fogWeight : 0.0; \
    return t; \
} \
bool common_structureReached(vec3 ro, vec3 rd, float t, StructureMarch march) \
{ \
    return t <= march.farLimit && geometry(ro + t * rd) < 0.0025 * t; \
} \
float common_structureRefine(vec3 ro, vec3 rd, float t) \
{ \
    for (int i = 0; i < 3; ++i) { \
        float footprint = common_pixelFootprint(t, u_FOV, u_ScreenSize.x); \
        t += geometry(ro + t * rd) - footprint; \
    } \
    return t; \
} \
vec3 common_structureNormal(vec3 p) \
{ \
    const vec2 e = vec2(0.202, 0.0); \
    return normalize(vec3(geometry(p + e.xyy) - geometry(p - e.xyy), geometry(p + e.yxy) - geometry(p - e.yxy), \
                          geometry(p + e.yyx) - geometry(p - e.yyx))); \
} \
float common_structureOcclusion(vec3 p, vec3 n, float d, int k) \
{ \
    float o = 1.0; \
    for (int i = k; i >= 1; --i) { \
        float reach = float(i) * d; \
        o -= (reach - abs(geometry(p + n * reach))) / exp2(float(i)); \
    } \
    return o; \
}

#define GBUFFER_OUTPUTS \
layout(location = 0) out vec3 out_Albedo; \
layout(location = 1) out vec3 out_Specular; \
layout(location = 2) out vec3 out_Normal; \
layout(location = 3) out vec3 out_RME; \
layout(location = 4) out float out_AO;

// The terrains light their pixels themselves and write their own depth. Within the macro
// only block comments.
#define TER_FRAG \
in vec2 UV; \
in vec3 rayOrigin; \
in vec3 rayDirection; \
GBUFFER_OUTPUTS \
void common_writePreLit(vec3 colour, vec3 N, float roughness, float depth) \
{ \
    out_Albedo = colour; \
    out_Specular = vec3(0.0, 1.0, 0.0); \
    out_Normal = 0.5 * N + 0.5; \
    out_RME = vec3(roughness, 0.0, 1.0); \
    out_AO = 1.0; \
    gl_FragDepth = depth; \
}

// Within the macros only block comments.
#define LANDSCAPE_TERRAIN_MARCHES \
float pixelFootprint(float t) \
{ \
    return common_pixelFootprint(t, uFOV, iResolution.x); \
} \
float geometryDistance(vec3 p, float lodDistance, float waterLift) \
{ \
    return min(p.y + waterLift, fTerrainDistance(p, lodDistance)); \
} \
/* One march serves the view ray and its reflection off the water: steps of the field's */ \
/* distance plus stride.x + stride.y * direction.y + stride.z * t from t = start, until the */ \
/* distance is below stopBand * t (a hit) or the ray has passed reach or climbed above */ \
/* ceiling. The field's detail is the one a ray lodFrom + t from the eye resolves, at most */ \
/* lodLimit's; waterLift raises the water plane out of the way of a ray that must not meet */ \
/* it. Then refineSteps steps settle t onto the surface, one pixel footprint in front of */ \
/* it, only the last of them taking the normal. A ray that needsHit and missed sees the */ \
/* sky, as does any beyond the far limit. */ \
struct LandscapeRay { \
    vec3 origin; \
    vec3 direction; \
    float start; \
    int steps; \
    float stopBand; \
    float reach; \
    float ceiling; \
    float lodFrom; \
    float lodLimit; \
    vec3 stride; \
    float waterLift; \
    int refineSteps; \
    bool needsHit; \
}; \
float landscapeMarch(LandscapeRay ray, out Probe probe) \
{ \
    vec3 ro = ray.origin; \
    vec3 rd = ray.direction; \
    float t = ray.start; \
    bool hit = false; \
    for (int i = 0; i < ray.steps; ++i) { \
        vec3 q = ro + t * rd; \
        float d = geometryDistance(q, min(ray.lodFrom + t, ray.lodLimit), ray.waterLift); \
        if (t > ray.reach || q.y > ray.ceiling) break; \
        if (d < ray.stopBand * t) { \
            hit = true; \
            break; \
        } \
        t += d + ray.stride.x + ray.stride.y * rd.y + ray.stride.z * t; \
    } \
    for (int i = 1; i < ray.refineSteps; ++i) \
        t += geometryDistance(ro + t * rd, 0.0, ray.waterLift) - pixelFootprint(t); \
    vec3 q = ro + t * rd; \
    probe.ground = fTerrain(q, probe.normal); \
    bool water = q.y + ray.waterLift < probe.ground; \
    probe.object = water ? OBJECT_WATER : OBJECT_TERRAIN; \
    t += (water ? q.y : probe.ground) - pixelFootprint(t); \
    if ((ray.needsHit && !hit) || t >= CMAX - 1.0) probe.object = OBJECT_SKY; \
    return t; \
} \
/* The view ray: it meets the land or the water within CMAX. */ \
LandscapeRay viewRay(vec3 ro, vec3 rd) \
{ \
    return LandscapeRay(ro, rd, 1.0, MARCH_STEPS, MARCH_PRECISION, CMAX, 1e30, 0.0, viewLodLimit(rd), vec3(0.0), \
                        0.0, REFINE_STEPS, false); \
} \
/* The land seen in the water from p (eyeDistance from the eye) along rd, in coarse and */ \
/* lengthening steps; the sky when the ray climbs above 500 or runs 4000. */ \
LandscapeRay reflectionRay(vec3 p, vec3 rd, float eyeDistance) \
{ \
    return LandscapeRay(p + rd, rd, 0.1, 20, 0.015, 4000.0, 500.0, eyeDistance, 1e30, vec3(10.0, 20.0, 0.04), 1e30, \
                        3, true); \
} \
/* Soft shadow toward rd: 0 in shadow, growing with the clearance of the ray. ro lies */ \
/* eyeDistance from the eye. The penumbra estimate is 4 d / t, so a ground error of twice */ \
/* the stop band times 4 t moves it by at most 0.08: the ray needs less detail as it */ \
/* travels, as well as far from the eye. */ \
float calcShadow(vec3 ro, vec3 rd, float extra, float eyeDistance) \
{ \
    ro += rd; \
    float t = 0.1; \
    float m = 1e9; \
    for (int i = 0; i < SHADOW_STEPS; ++i) { \
        float d = geometryDistance(ro + t * rd, max(eyeDistance, 4.0 * t), 0.0); \
        m = min(m, 4.0 * (d - 0.01) / t); \
        if (t > SHADOW_REACH) break; \
        if (d < 0.0001 * t) return 0.0; \
        t += d + extra; \
    } \
    return m; \
}

// The view ray, then for a pixel that sees water its reflection, mixed in by the water's
// Fresnel weight. The reflection is the loop's second turn rather than the branch of an if:
// the software rasteriser runs both sides of an if for a whole group of pixels, but leaves
// a loop once no pixel of the group goes on, so groups without water skip it.
#define LANDSCAPE_TERRAIN_MAIN \
void main() \
{ \
    LandscapeRay ray = viewRay(rayOrigin, normalize(rayDirection)); \
    Shade shade = Shade(vec3(0.0), 1.0, vec3(0.0, 1.0, 0.0), 1.0, vec2(0.0)); \
    float reflection = 0.0; \
    for (int bounce = 0;; ++bounce) { \
        Probe probe; \
        float t = landscapeMarch(ray, probe); \
        Shade seen = shadePoint(ray.origin, ray.direction, t, probe.object, probe.ground, probe.normal, \
                                bounce == 0 ? 1.0 : 0.0); \
        if (bounce > 0) { \
            shade.colour = mix(shade.colour, seen.colour, reflection); \
            break; \
        } \
        shade = seen; \
        if (probe.object != OBJECT_WATER) break; \
        reflection = clamp(shade.w.y * mix(0.1, 1.0, pow(1.0 - shade.w.x, 5.0)), 0.0, 1.0); \
        ray = reflectionRay(ray.origin + t * ray.direction, reflect(ray.direction, shade.normal), t); \
    } \
    common_writePreLit(shade.colour + DITHER * common_hash12(gl_FragCoord.xy + u_ScreenSize.w), shade.normal, \
                       shade.roughness, shade.depth); \
}
