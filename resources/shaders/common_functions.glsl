// Shared shading helpers: colour conversion, sky and sun colours, the specular model and
// the vertex stages of image-space passes and terrains.
//
//   hsv2rgb(h, s, v)                     smooth HSV to RGB, all in 0..1.
//   common_suncolor(rd, s)               sun-tinted colour toward rd for sun direction s.
//   common_sky_impl(ro, rd, s, showsun)  sky colour along rd; the sun disc only when
//                                        showsun == 1, glaze and gradient always.
//   common_sky(ro, rd, s)                common_sky_impl without the sun disc.
//   alley_sky(ro, rd, s)                 a brighter, wider-glowing sky for the wires' fog.
//   Fresnel(VdotH, metallic)             Schlick reflectance (spherical-Gaussian form).
//   GGX(NdotL, NdotV, NdotH, roughness, F)  Cook-Torrance specular with the GGX normal
//                                        distribution; F is Fresnel()'s result.
//   GetCameraDirection(xy, clipToWorld)  unnormalised world ray through clip point xy.
//   PP_VERT                              whole vertex stage of a full-screen pass: input
//                                        in_QuadCoord (location 0), output UV.
//   TER_VERT                             whole vertex stage of a terrain: input ScreenPos
//                                        (location 0), outputs UV, rayOrigin, rayDirection.
//   common_structureDirect(N, L, V, albedo, roughness, sun, minDot, F)
//                                        direct light of a structure terrain's surface (below).
//   STRUCTURE_TERRAIN                    the march, refinement, normal, shadow, occlusion and
//                                        depth the structure terrains share (below).
//
// Programs that do not list "common_uniforms.glsl" include this file too (texture painters,
// post passes), so only macro bodies may read the Common block: a macro is compiled only
// where a program expands it.

const vec3 COMMON_GLAZE_TINT = vec3(1.0, 0.9, 0.8);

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

// World point at clip depth 1 minus world point at clip depth 0, each divided by its w.
vec3 GetCameraDirection(vec2 xy, mat4 clipToWorld)
{
    vec4 deep = clipToWorld * vec4(xy, 1.0, 1.0);
    vec4 middle = clipToWorld * vec4(xy, 0.0, 1.0);
    return deep.xyz / deep.w - middle.xyz / middle.w;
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

// ---- Structure terrains ----
// The terrains of built structures (towers, slabs, a silo) are signed distance fields
// marched per pixel. What they share is written once here; what differs between them is
// data the program defines before it expands STRUCTURE_TERRAIN.

// Direct sunlight on a structure surface: the diffuse part (albedo only: these scenes are
// dark surfaces lit by the sun's highlight) plus the GGX highlight, sun times NdotL. Every
// dot product is clamped below at minDot. F receives the Fresnel term for the caller's
// ambient light.
vec3 common_structureDirect(vec3 N, vec3 L, vec3 V, vec3 albedo, float roughness, vec3 sun, float minDot,
                            out float F)
{
    const float INV_PI = 0.3183099;
    vec3 H = normalize(L + V);
    float NdotL = max(dot(N, L), minDot);
    float NdotV = max(dot(N, V), minDot);
    float NdotH = max(dot(N, H), minDot);
    float VdotH = max(dot(V, H), minDot);
    F = Fresnel(VdotH, 0.0);
    float brdf = GGX(NdotL, NdotV, NdotH, roughness, F);
    float diffuse = NdotL * INV_PI * (1.0 - F);
    return diffuse * albedo + brdf * sun * NdotL;
}

// STRUCTURE_TERRAIN expands, in a terrain's fragment section, to the functions below. The
// program defines first:
//   float geometry(vec3 p)        its scene field: min(ground, structure)
//   const float FAR_LIMIT         a march that passes this distance has missed
//   const int MARCH_STEPS
//   const float STEP_CAP          the longest march step (1e9 for none); a short cap keeps
//                                 bent fields from being overstepped and samples the haze
//   const float FOG_WEIGHT        scale of the haze sum, 0 for none
//   const float SHADOW_CEILING    a shadow ray whose sample rises above this height is out
//                                 in the open (1e9 for never)
//   const float SHADOW_REACH      ... or that has run this far (1e9 for never)
//   const bool SHADOW_KEEPS_PENUMBRA  an open or exhausted shadow ray returns its penumbra
//                                 factor m when true, 1 (fully lit) when false
// and gets:
//   float common_pixelFootprint(t)   width of one pixel at distance t.
//   float common_structureShadow(ro, rd, extra)
//       soft shadow toward the unit direction rd: 0 in shadow, else the penumbra factor
//       min over the samples of 4 (d - 0.01) / t (not clamped), or as the ending rule says;
//       extra lengthens every step. At most 40 samples.
//   float common_structureMarch(ro, rd, s, hit, fog)
//       distance along the unit ray rd from ro to the surface, refined three times to a
//       pixel's width in front of it; hit is false when the march passed FAR_LIMIT or ran
//       out of steps without reaching a surface (the caller draws the sky). With a
//       FOG_WEIGHT every step first samples the haze, lit by the shadow toward the sun s;
//       fog receives their sum divided by the index of the step that stopped the march
//       (at least 1, so a march that stops on its first step is defined) times FOG_WEIGHT.
//   vec3 common_structureNormal(p)   central differences of step 0.202.
//   float common_structureOcclusion(p, n, d, k)
//       1 minus the field's shortfall at k samples d, 2d, ... kd along n, the nearest
//       weighted most (1/2, 1/4, ...); 1 in the open, lower in creases.
//   float common_structureDepth(p)   the window depth of the world point p.
#define STRUCTURE_TERRAIN \
float common_pixelFootprint(float t) \
{ \
    const float HALF_DEGREE = 0.00873; \
    return t * 2.0 * sin(u_FOV * HALF_DEGREE) / u_ScreenSize.x; \
} \
float common_structureShadow(vec3 ro, vec3 rd, float extra) \
{ \
    ro += 0.1 * rd; \
    float t = 0.1; \
    float m = 1e9; \
    for (int i = 0; i < 40; ++i) { \
        vec3 q = ro + t * rd; \
        if (q.y > SHADOW_CEILING || t > SHADOW_REACH) return SHADOW_KEEPS_PENUMBRA ? m : 1.0; \
        float d = geometry(q); \
        m = min(m, 4.0 * (d - 0.01) / t); \
        if (d < 0.0025 * t) return 0.0; \
        t += d + extra; \
    } \
    return SHADOW_KEEPS_PENUMBRA ? m : 1.0; \
} \
float common_structureMarch(vec3 ro, vec3 rd, vec3 s, out bool hit, out float fog) \
{ \
    const float HAZE_SCALE = 0.1; \
    const float HAZE_SHADOW_STEP = 16.0; \
    float t = 1.0; \
    float haze = 0.0; \
    int steps = 0; \
    hit = false; \
    for (; steps < MARCH_STEPS; ++steps) { \
        vec3 q = ro + t * rd; \
        if (FOG_WEIGHT > 0.0) { \
            float light = clamp(common_structureShadow(q, s, HAZE_SHADOW_STEP), 0.0, 1.0); \
            haze += (2.0 * light + 0.2) * common_fbm3(HAZE_SCALE * q, u_ScreenSize.w); \
        } \
        float d = geometry(q); \
        if (d < 0.0025 * t) { \
            hit = true; \
            break; \
        } \
        if (t > FAR_LIMIT) break; \
        t += min(STEP_CAP, d); \
    } \
    fog = FOG_WEIGHT * haze / float(max(steps, 1)); \
    if (hit) \
        for (int i = 0; i < 3; ++i) t += geometry(ro + t * rd) - common_pixelFootprint(t); \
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
        float h = float(i) * d; \
        o -= (h - abs(geometry(p + n * h))) / exp2(float(i)); \
    } \
    return o; \
} \
float common_structureDepth(vec3 p) \
{ \
    vec4 q = u_WorldToClip * vec4(p, 1.0); \
    return 0.5 * (q.z / q.w) + 0.5; \
}
