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

const float COMMON_HALF_DEGREE = 0.00873;  // pi / 360: half a degree in radians

float common_pixelFootprint(float t, float fovDegrees, float widthPixels)
{
    return t * 2.0 * sin(fovDegrees * COMMON_HALF_DEGREE) / widthPixels;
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

#define GBUFFER_OUTPUTS \
layout(location = 0) out vec3 out_Albedo; \
layout(location = 1) out vec3 out_Specular; \
layout(location = 2) out vec3 out_Normal; \
layout(location = 3) out vec3 out_RME; \
layout(location = 4) out float out_AO;
