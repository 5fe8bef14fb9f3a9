// What the structure terrains share: built structures on a ground (or in open space)
// written as one distance field, marched per pixel, lit by a sun or a lamp with soft
// shadows and written pre-lit (emission flag 1) with their own depth. Spliced into each
// program's fragment section by its #include line when the embedded table is built.
//
// The program defines before the #include line:
//   const float FAR_LIMIT            the march gives up beyond this distance: a miss
//   const int MARCH_STEPS
//   const float STEP_CAP             the longest march step (a huge value for none)
//   const float FOG_WEIGHT           0: no fog along the march; else the weight of the
//                                    mean fog sample the march collects (it costs a
//                                    shadow ray per march step)
//   const float SHADOW_REACH         a shadow ray that gets further is unoccluded (1)
//   const float SHADOW_CEILING       a shadow ray whose sample rises above this height
//                                    stops there with its penumbra
//   const bool SHADOW_ENDS_IN_PENUMBRA  after all its steps a shadow ray gives its
//                                    penumbra (true) or 1 (false)
//   vec3 sunDirection()              the unit sun direction (the fog's light)
//   float fGround(vec3 p)            the ground's distance (1e9 for none)
//   float fStructure(vec3 p)         the structure's distance
// and after it the two shading routines that main() calls:
//   vec3 shadeHit(vec3 p, vec3 N, vec3 rd, float t, int object, float fog)
//   vec3 shadeMiss(vec3 ro, vec3 rd, float fog)
// with p the hit, N its normal, rd the unit ray, t the distance, object OBJECT_GROUND or
// OBJECT_STRUCTURE, fog the march's fog value (0 without fog).
//
// What this part gives them:
//   saturate(x)                  x clamped to 0..1
//   geometry(p)                  min(ground, structure); sets objectCode to the nearer one
//   shadow(ro, rd, extra)        soft-shadow penumbra toward rd: 0 occluded, 1 and above
//                                open; extra lengthens every step (coarser, cheaper)
//   occlusion(hit, N)            ambient occlusion of 15 samples along N, about 1 when open
//   fbm3(p, time), fbm4(p, time) sums of value noise, the 0.5p octave drifting with time
//   directLight(N, L, V, albedo, roughness, sun, floorDot)  the GGX light of one source;
//                                dot products clamped below at floorDot
//   windowDepth(p)               the window depth of a world point

layout(binding = 0) uniform sampler2D iChannel0;  // bound by the terrain pass, not read
layout(binding = 1) uniform sampler2D texTiles;   // the tile texture, bound by the scenes, not read
layout(location = 2) uniform float uDoor;         // the silo door, read by the volcanic program

in vec2 UV;
in vec3 rayOrigin;
in vec3 rayDirection;

layout(location = 0) out vec3 out_Albedo;
layout(location = 1) out vec3 out_Specular;
layout(location = 2) out vec3 out_Normal;
layout(location = 3) out vec3 out_RME;
layout(location = 4) out float out_AO;

const int OBJECT_GROUND = 0;
const int OBJECT_STRUCTURE = 1;

const float HIT_PRECISION = 0.0025;  // a hit is nearer than this fraction of its distance
const float MARCH_START = 1.0;
const int REFINE_STEPS = 3;
const float HALF_DEGREE = 0.00873;   // pi / 360: half a field-of-view degree in radians
const float NORMAL_STEP = 0.202;
const int SHADOW_STEPS = 40;
const float SHADOW_START = 0.1;
const float PENUMBRA_SHARPNESS = 4.0;
const float FOG_SHADOW_STRIDE = 16.0;
const float INV_PI = 0.3183099;

int objectCode;

vec3 shadeHit(vec3 p, vec3 N, vec3 rd, float t, int object, float fog);
vec3 shadeMiss(vec3 ro, vec3 rd, float fog);

float saturate(float x) { return clamp(x, 0.0, 1.0); }

float geometry(vec3 p)
{
    float ground = fGround(p);
    float structure = fStructure(p);
    objectCode = structure < ground ? OBJECT_STRUCTURE : OBJECT_GROUND;
    return min(ground, structure);
}

// The penumbra is the narrowest cone around the ray that the field leaves open, so it
// grows beyond 1 in the open; callers that need a visibility clamp it.
float shadow(vec3 ro, vec3 rd, float extra)
{
    ro += SHADOW_START * rd;
    float t = SHADOW_START;
    float penumbra = 1e9;
    for (int i = 0; i < SHADOW_STEPS; ++i) {
        if (t > SHADOW_REACH) return 1.0;
        vec3 q = ro + t * rd;
        if (q.y > SHADOW_CEILING) return penumbra;
        float d = geometry(q);
        penumbra = min(penumbra, PENUMBRA_SHARPNESS * (d - 0.01) / t);
        if (d < HIT_PRECISION * t) return 0.0;
        t += d + extra;
    }
    return SHADOW_ENDS_IN_PENUMBRA ? penumbra : 1.0;
}

float occlusion(vec3 hit, vec3 N)
{
    const int SAMPLES = 15;
    const float LIFT = 5.0;
    vec3 p = hit + LIFT * N;
    float spacing = 15.0 + 16.0 * common_hash(hit);  // hashed so neighbours do not band
    float o = 1.0;
    for (int i = SAMPLES; i >= 1; --i) {
        float reach = float(i) * spacing;
        o -= (reach - abs(geometry(p + N * reach))) / exp2(float(i));
    }
    return o;
}

float fbm4(vec3 p, float time)
{
    return (common_noise(p) + common_noise(2.0 * p) + common_noise(0.5 * p + vec3(0.0, time, 0.0)) +
            common_noise(0.25 * p)) * 0.25;
}

float fbm3(vec3 p, float time)
{
    return (common_noise(p) + common_noise(0.5 * p + vec3(0.0, time, 0.0)) + common_noise(0.25 * p)) * 0.3;
}

struct DirectLight {
    float NdotL;
    float F;       // Fresnel reflectance at the half vector
    float brdf;    // GGX specular
    vec3 direct;   // diffuse and specular light of the source
};

DirectLight directLight(vec3 N, vec3 L, vec3 V, vec3 albedo, float roughness, vec3 sun, float floorDot)
{
    vec3 H = normalize(L + V);
    DirectLight light;
    light.NdotL = max(floorDot, dot(N, L));
    float NdotV = max(floorDot, dot(N, V));
    float NdotH = max(floorDot, dot(N, H));
    float VdotH = max(floorDot, dot(V, H));
    light.F = Fresnel(VdotH, 0.0);
    light.brdf = GGX(light.NdotL, NdotV, NdotH, roughness, light.F);
    float diffuse = light.NdotL * INV_PI * (1.0 - light.F);
    light.direct = diffuse * albedo + light.brdf * sun * light.NdotL;
    return light;
}

float windowDepth(vec3 p)
{
    vec4 q = u_WorldToClip * vec4(p, 1.0);
    return 0.5 * q.z / q.w + 0.5;
}

// Sphere tracing from MARCH_START with steps of at most STEP_CAP; with fog, every step
// first adds the light that reaches its point (shadowed sun plus a floor) times a noise
// density, and the sum is averaged over the steps taken.
float march(vec3 ro, vec3 rd, out float fog)
{
    const float FOG_FLOOR = 0.2;
    float t = MARCH_START;
    float fogSum = 0.0;
    int stopStep = MARCH_STEPS;
    for (int i = 0; i < MARCH_STEPS; ++i) {
        vec3 p = ro + t * rd;
        if (FOG_WEIGHT > 0.0) {
            float sunlit = saturate(shadow(p, sunDirection(), FOG_SHADOW_STRIDE));
            fogSum += (2.0 * sunlit + FOG_FLOOR) * fbm3(0.1 * p, u_ScreenSize.w);
        }
        float d = geometry(p);
        if (d < HIT_PRECISION * t || t > FAR_LIMIT) {
            stopStep = i;
            break;
        }
        t += min(STEP_CAP, d);
    }
    // A march that stops on its first step (the camera at a surface) averages over one.
    fog = fogSum / float(max(stopStep, 1)) * FOG_WEIGHT;
    return t;
}

// Settles t onto the surface, stopping a pixel's footprint short of it.
float refine(vec3 ro, vec3 rd, float t)
{
    for (int i = 0; i < REFINE_STEPS; ++i) {
        float footprint = t * 2.0 * sin(u_FOV * HALF_DEGREE) / u_ScreenSize.x;
        t += geometry(ro + t * rd) - footprint;
    }
    return t;
}

vec3 normalAt(vec3 p)
{
    const vec2 e = vec2(NORMAL_STEP, 0.0);
    return normalize(vec3(geometry(p + e.xyy) - geometry(p - e.xyy), geometry(p + e.yxy) - geometry(p - e.yxy),
                          geometry(p + e.yyx) - geometry(p - e.yyx)));
}

void main()
{
    vec3 ro = rayOrigin;
    vec3 rd = normalize(rayDirection);
    float fog;
    float t = march(ro, rd, fog);
    vec3 colour;
    vec3 normal = -rd;
    float depth = 1.0;
    if (t > FAR_LIMIT) {
        colour = shadeMiss(ro, rd, fog);
    } else {
        t = refine(ro, rd, t);
        vec3 p = ro + t * rd;
        geometry(p);
        int object = objectCode;
        normal = normalAt(p);
        colour = shadeHit(p, normal, rd, t, object, fog);
        depth = windowDepth(p);
    }
    out_Albedo = colour;
    out_Specular = vec3(0.0, 1.0, 0.0);
    out_Normal = 0.5 * normal + 0.5;
    out_RME = vec3(0.95, 0.0, 1.0);
    out_AO = 1.0;
    gl_FragDepth = depth;
}
