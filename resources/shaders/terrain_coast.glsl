// The coast: a height field of derivative value noise cut by a water plane at height 0,
// marched per pixel and shaded here completely: one sun with soft shadows, snow and dark
// wet sand on the land, bump detail from the "terrain_textura.glsl" texture, water with
// foam bands breaking along the shore and a one-bounce reflection of the land, and a
// sky-coloured fog. Written pre-lit (emission flag 1) with its own depth.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
layout(location = 8) uniform float uFOV;
layout(location = 9) uniform vec4 iResolution;
layout(location = 10) uniform float _BUMPSIZE;
layout(location = 11) uniform float _BUMPINESS;
layout(binding = 0) uniform sampler2D iChannel0;  // the baked height field; the march evaluates its own
layout(binding = 1) uniform sampler2D iChannel1;  // the bump pattern of "terrain_textura.glsl"

in vec2 UV;
in vec3 rayOrigin;
in vec3 rayDirection;

GBUFFER_OUTPUTS

const int OBJECT_TERRAIN = 0;
const int OBJECT_WATER = 1;
const int OBJECT_SKY = 2;

const float SC = 250.0;
const float CMAX = 400.0 * SC;  // far limit of the march

// Height field.
const float HEIGHT_SCALE = 0.00026;  // world units to noise units
const float HEIGHT_AMPLITUDE = 500.0;
const float SURFACE_TILT = 0.01;     // the land rises toward +z, the sea lies toward -z
const float NORMAL_TILT = 0.08;
const int TERRAIN_OCTAVES = 8;
const int DETAIL_OCTAVES = 3;
const float FIRST_AMPLITUDE = 0.5;
const float GAIN = 0.55;
const float LACUNARITY = 1.9;
const mat2 OCTAVE_TURN = mat2(0.92, -0.39, 0.39, 0.92);
const mat2 OCTAVE_TURN_INVERSE = mat2(0.92, 0.39, -0.39, 0.92);
const float DETAIL_LEVEL = 0.5390625;  // the corner level of the last terrain octave
const float INV_LOG2_TAIL = 1.0 / log2(0.5 * 257.0);

// Marches.
const int MARCH_STEPS = 100;
const float MARCH_PRECISION = 0.0025;
const int REFINE_STEPS = 3;
const int SHADOW_STEPS = 20;
const float SHADOW_REACH = 800.0;
const float SHADOW_LIFT = 4.0;

// Shading.
const vec3 GROUND_ALBEDO = vec3(0.2, 0.15, 0.1);
const float SNOW_SCALE = 0.000143631;
const float BUMP_SCALE = 0.0005;
const float DETAIL_SCALE = 0.04;
const vec3 AMBIENT = vec3(0.06, 0.08, 0.10);
const float SUN_GAIN = 10.0;
const float INV_PI = 0.3183099;
const float FOG_EXPONENT = 1.6;
const float FOG_DENSITY = 1e-8;
const WaterLook WATER = WaterLook(1.0, 0.3, 16.0, 0.2);  // shore, light, wave gain, second band
const float DITHER = 0.0003;

float clamp01(float x) { return clamp(x, 0.0, 1.0); }

// What a point of the scene field is near: which object, the terrain normal there and the
// terrain's own distance (for a water point: how far the sea floor lies below it).
struct Probe {
    int object;
    vec3 normal;
    float ground;
};

// Shaded surface: colour, window depth, output normal, roughness, and for water
// w = (cosine of the view to the vertical, reflection strength before the Fresnel term).
struct Shade {
    vec3 colour;
    float depth;
    vec3 normal;
    float roughness;
    vec2 w;
};

// A long-tailed weight in -1..0: most lattice corners get a small one, a few a large one,
// so most of the land stays low and a few cells rise into peaks.
float expHash(vec2 p)
{
    vec3 p3 = fract(p.xyx * 0.1032);
    p3 += dot(p3, p3.yzx + 9.1);
    int k = int(fract((p3.x + p3.y) * p3.z) * 255.0);  // 0..254, so k mod 255 is k
    float x = 1.0 - log2(0.5 * float(k) + 1.0) * INV_LOG2_TAIL;
    return -x * sqrt(x);  // -x^1.5
}

float cornerHeight(vec2 corner, float level)
{
    return common_hash12(corner) * (0.1 + level * expHash(corner));
}

// Value noise with quintic fade over corners weighted by level: (value, d/dx, d/dy).
vec3 noised(vec2 x, float level)
{
    vec2 p = floor(x);
    vec2 w = fract(x);
    vec2 u = w * w * w * (w * (w * 6.0 - 15.0) + 10.0);
    vec2 du = 30.0 * w * w * (w * (w - 2.0) + 1.0);
    float h00 = cornerHeight(p, level);
    float h10 = cornerHeight(p + vec2(1.0, 0.0), level);
    float h01 = cornerHeight(p + vec2(0.0, 1.0), level);
    float h11 = cornerHeight(p + vec2(1.0, 1.0), level);
    float k1 = h10 - h00;
    float k2 = h01 - h00;
    float k4 = h00 - h10 - h01 + h11;
    return vec3(-1.0 + 2.0 * (h00 + k1 * u.x + k2 * u.y + k4 * u.x * u.y),
                2.0 * du * vec2(k1 + k4 * u.y, k2 + k4 * u.x));
}

// Fractional Brownian motion with derivatives over the first `octaves` of `limit` octaves.
// The terrain sum weights its corners more strongly in the low octaves (level 3 falling to
// 0.54); the detail sum keeps the level of the last terrain octave throughout.
vec3 fbmd(vec2 x, int octaves, int limit, bool levelled)
{
    float value = 0.0;
    vec2 derivative = vec2(0.0);
    float amplitude = FIRST_AMPLITUDE;
    mat2 m = mat2(1.0);
    for (int i = 0; i < limit; ++i) {
        if (i >= octaves) break;
        float fall = 1.0 - float(i) / 8.0;
        float level = levelled ? 0.5 + 2.5 * fall * fall : DETAIL_LEVEL;
        vec3 n = noised(x, level);
        value += amplitude * n.x;
        derivative += amplitude * m * n.yz;
        amplitude *= GAIN;
        x = LACUNARITY * OCTAVE_TURN * x;
        m = LACUNARITY * OCTAVE_TURN_INVERSE * m;
    }
    return vec3(value, derivative);
}

// Far away the finest octaves move the ground by less than the marches resolve there: the
// distance seen by a ray that has come lodDistance from the eye leaves out the last one to
// four octaves and adds their mean instead. Octave i's corner values lie in [0.1 - level,
// 0.1] times a hash in [0, 1), so it moves the ground by at most HEIGHT_AMPLITUDE *
// amplitude * level around its mean (the mean of expHash over its 255 steps is -0.1167).
// A tail of octaves is dropped where its spread is below LOD_TOLERANCE times the distance,
// twice the march's stop band; the pictures differ from the full sum by a fraction of a
// grey level on average, in single pixels along the fine relief. The refinement steps and
// every normal take the full sum.
const float LOD_TOLERANCE = 2.0 * MARCH_PRECISION;
// The spreads of the octave tails from 7, 6, 5 and 4 on, and the sums of their means.
const vec4 DROP_BEYOND = vec4(2.052, 6.593, 17.308, 43.044) / LOD_TOLERANCE;
const vec4 DROPPED_MEAN = vec4(-0.00733, -0.020846, -0.045995, -0.093181);

float fbmValue(vec2 x, float lodDistance)
{
    bvec4 drop = greaterThan(vec4(lodDistance), DROP_BEYOND);
    int dropped = int(drop.x) + int(drop.y) + int(drop.z) + int(drop.w);
    float mean = dropped == 0 ? 0.0 : DROPPED_MEAN[dropped - 1];
    return fbmd(x, TERRAIN_OCTAVES - dropped, TERRAIN_OCTAVES, true).x + mean;
}

vec3 detail(vec2 x)
{
    return fbmd(x, DETAIL_OCTAVES, DETAIL_OCTAVES, false);
}

// Vertical distance from p down to the land (negative below it), from the noise sum there.
float groundDistance(vec3 p, float sum)
{
    return HEIGHT_AMPLITUDE + p.y + sum * HEIGHT_AMPLITUDE - SURFACE_TILT * p.z;
}

// The distance and the land's normal.
float fTerrain(vec3 p, out vec3 normal)
{
    vec3 s = fbmd(p.xz * HEIGHT_SCALE, TERRAIN_OCTAVES, TERRAIN_OCTAVES, true);
    s.yz *= HEIGHT_SCALE * HEIGHT_AMPLITUDE;
    s.z += NORMAL_TILT;
    normal = normalize(vec3(s.y, 1.0, s.z));
    return groundDistance(p, s.x);
}

// The distance alone, at the detail a ray that has come lodDistance from the eye resolves:
// the steps of the marches use only this, and the compiler drops the slope arithmetic.
float fTerrainDistance(vec3 p, float lodDistance)
{
    return groundDistance(p, fbmValue(p.xz * HEIGHT_SCALE, lodDistance));
}

// The scene: land and the water plane at height 0, whichever is nearer below p.
float geometry(vec3 p, out Probe probe)
{
    float d = fTerrain(p, probe.normal);
    probe.ground = d;
    if (p.y < d) {
        probe.object = OBJECT_WATER;
        return p.y;
    }
    probe.object = OBJECT_TERRAIN;
    return d;
}

float geometryDistance(vec3 p, float lodDistance)
{
    return min(p.y, fTerrainDistance(p, lodDistance));
}

// Width of one pixel at distance t.
float pixelFootprint(float t)
{
    return common_pixelFootprint(t, uFOV, iResolution.x);
}

float intersect(vec3 ro, vec3 rd, out Probe probe)
{
    float t = 1.0;
    for (int i = 0; i < MARCH_STEPS; ++i) {
        float d = geometryDistance(ro + t * rd, t);
        if (d < MARCH_PRECISION * t || t > CMAX) break;
        t += d;
    }
    // Only the last step's probe is kept, so the others take the distance alone.
    for (int i = 1; i < REFINE_STEPS; ++i) t += geometryDistance(ro + t * rd, 0.0) - pixelFootprint(t);
    t += geometry(ro + t * rd, probe) - pixelFootprint(t);
    if (t >= CMAX - 1.0) probe.object = OBJECT_SKY;
    return t;
}

// Soft shadow toward rd: 0 in shadow, growing with the clearance of the ray. ro lies
// eyeDistance from the eye. The penumbra estimate is 4 d / t, so a ground error of
// LOD_TOLERANCE times 4 t moves it by at most 0.08: the ray needs less detail as it
// travels, as well as far from the eye.
float calcShadow(vec3 ro, vec3 rd, float extra, float eyeDistance)
{
    ro += rd;
    float t = 0.1;
    float m = 1e9;
    for (int i = 0; i < SHADOW_STEPS; ++i) {
        float d = geometryDistance(ro + t * rd, max(eyeDistance, 4.0 * t));
        m = min(m, 4.0 * (d - 0.01) / t);
        if (t > SHADOW_REACH) break;
        if (d < 0.0001 * t) return 0.0;
        t += d + extra;
    }
    return m;
}

// Snow cover added to the ground colour; i fades the finest two octaves with distance. The
// simplex noise is the one the bump texture is baked from ("terrain_textura.glsl"), so the
// snow patches and the bump pattern share one grain.
vec3 snowtex(vec2 q, float i)
{
    return 0.45 - 2.0 * vec3(0.4, 0.6, 0.8) * common_simplex(q / 4.0) * common_simplex(11.0 * q)
           + i * common_simplex(55.0 * q) + i * common_simplex(122.0 * q) + common_simplex(3.0 * q)
           + common_simplex(1.412 * q);
}

float grey(vec3 c)
{
    return dot(c, vec3(0.5, 0.3, 0.8));
}

vec3 triplanar(sampler2D tex, vec3 q, vec3 n)
{
    vec3 w = max(n * n, 0.001);
    w /= w.x + w.y + w.z;
    return textureLod(tex, q.yz, 0.0).rgb * w.x + textureLod(tex, q.zx, 0.0).rgb * w.y
           + textureLod(tex, q.xy, 0.0).rgb * w.z;
}

// n tilted by k times the surface gradient of the texture's grey level at q.
vec3 bump(sampler2D tex, vec3 q, vec3 n, float k)
{
    const float E = 0.01;
    float g0 = grey(triplanar(tex, q, n));
    vec3 g = vec3(grey(triplanar(tex, q - vec3(E, 0.0, 0.0), n)), grey(triplanar(tex, q - vec3(0.0, E, 0.0), n)),
                  grey(triplanar(tex, q - vec3(0.0, 0.0, E), n)));
    g = (g - g0) / E;
    g -= n * dot(n, g);
    return normalize(n + k * g);
}

// Colour of the surface at ro + t*rd. quality 1 adds the bump and detail normals and
// marches the shadow finely; quality 0 (reflections) takes coarser shadow steps.
Shade shadePoint(vec3 ro, vec3 rd, float t, int object, float ground, vec3 N, float quality)
{
    vec3 s = u_SunDirection;
    vec3 sky = common_sky(ro, rd, s);
    if (object == OBJECT_SKY) return Shade(sky, 1.0, vec3(0.0, 1.0, 0.0), 1.0, vec2(0.0));

    vec3 p = ro + t * rd;
    vec3 L = s;
    vec3 V = -rd;
    vec3 H = normalize(L + V);

    float sand = clamp01((120.0 - p.y) * 0.005 + N.y - 0.5);
    vec3 snow = snowtex(p.xz * SNOW_SCALE, clamp01(0.5e4 / t));
    if (quality == 1.0) N = bump(iChannel1, p * BUMP_SCALE * _BUMPSIZE, N, 1.2 / (1.0 + t / (99.0 * _BUMPINESS)));
    vec3 albedo = clamp(GROUND_ALBEDO + snow, 0.0, 1.0);
    if (quality == 1.0) {
        float plateau = clamp01(pow(max(N.y, 0.0), 60.0));
        N.xz += detail(p.xz * DETAIL_SCALE).yz * clamp01(600.0 / t) * plateau * 0.3;
    }
    float roughness = min(1.0 - 0.15 * sand - 0.32 * snow.r + 0.1 * t, 1.0);

    bool water = object == OBJECT_WATER;
    float coast = 0.0;  // a tenth of the water depth under p
    if (water) {
        coast = (ground - p.y) * 0.1;
        albedo *= 0.5;
    }

    float NdotL = max(dot(N, L), 0.01);
    float NdotV = max(dot(N, V), 0.01);
    float NdotH = max(dot(N, H), 0.01);
    float VdotH = max(dot(V, H), 0.01);
    float F = Fresnel(VdotH, 0.0);
    float brdf = GGX(NdotL, NdotV, NdotH, roughness, F);
    float diffuse = NdotL * INV_PI * (1.0 - F);
    vec3 sun = common_suncolor(N, s) * SUN_GAIN;
    float eyeDistance = length(rayOrigin - p);
    float fog = clamp(pow(eyeDistance, FOG_EXPONENT) * FOG_DENSITY, 0.0, 1.0);

    vec3 ambient = AMBIENT * s.y;
    albedo = mix(albedo, vec3(0.0), sand);
    vec3 indirect = ambient * albedo * 2.0;
    vec3 direct = diffuse * albedo + brdf * sun * NdotL;

    if (!water) {
        float lit = clamp01(calcShadow(p + SHADOW_LIFT * N, L, 1.0 - quality, eyeDistance));
        return Shade(mix(indirect + lit * direct, sky, fog), common_windowDepth(p, u_WorldToClip), N, roughness, vec2(0.0));
    }

    vec2 w;
    vec3 colour = common_waterColour(p, V, L, coast, fog, indirect + direct, sky, u_ScreenSize.w, WATER, w);
    return Shade(colour, common_windowDepth(p, u_WorldToClip), vec3(0.0, 1.0, 0.0), roughness, w);
}

LANDSCAPE_TERRAIN_MAIN
#endif
