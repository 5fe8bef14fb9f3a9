// The ship scene's landscape: a height field of derivative value noise on a plane that
// climbs toward +z and falls toward +x, raised into a crater near the origin and a wide
// ring of mountains around (1000, 1000), cut by a water plane at height 0 beyond the ring.
// The land is shaded dark, almost a silhouette under the sky-coloured fog, with one sun and
// soft shadows; the water carries foam bands along the shore and a one-bounce reflection
// of the land. While u_Choco is above 0 the land breathes: the first octave's amplitude
// and slope sway with the show time, every octave drifts along x and an eighth is added.
// Written pre-lit (emission flag 1) with its own depth.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
layout(location = 8) uniform float uFOV;
layout(location = 9) uniform vec4 iResolution;
layout(binding = 0) uniform sampler2D iChannel0;  // declared for the terrain units, not read
layout(binding = 1) uniform sampler2D texTiles;   // declared for the terrain units, not read

TER_FRAG

const float SC = 250.0;
const float CMAX = 400.0 * SC;  // far limit of the march

// Height field.
const float HEIGHT_SCALE = 0.00022;  // world units to noise units
const float HEIGHT_AMPLITUDE = 400.0;
const float RISE_Z = 0.3;  // the land climbs toward +z ...
const float FALL_X = 0.1;  // ... and falls toward +x, into the sea
const float NORMAL_TILT = 0.08;
const int TERRAIN_OCTAVES = 7;  // one more while u_Choco > 0
const int DETAIL_OCTAVES = 4;
const float FIRST_AMPLITUDE = 0.55;
const float GAIN = 0.57;
const float LACUNARITY = 2.3;
const float DETAIL_LACUNARITY = 4.3;
const mat2 OCTAVE_TURN = mat2(0.92, -0.39, 0.39, 0.92);
const mat2 OCTAVE_TURN_INVERSE = mat2(0.92, 0.39, -0.39, 0.92);
// Crater round the origin and the ring of mountains: (inner radius, outer radius, crest
// height, inner height) of each radial profile.
const vec4 CRATER = vec4(1500.0, 4500.0, 2000.0, 1000.0);
const vec4 RING = vec4(14500.0, 30500.0, 6000.0, 4000.0);
const vec2 RING_CENTRE = vec2(1000.0, 1000.0);

// Marches.
const int MARCH_STEPS = 100;
const float MARCH_PRECISION = 0.0025;
const int REFINE_STEPS = 5;
const int SHADOW_STEPS = 10;
const float SHADOW_REACH = 800.0;
const float SHADOW_LIFT = 0.1;

// Shading.
const vec3 GROUND_ALBEDO = vec3(0.2, 0.15, 0.1);
const float PATTERN_SCALE = 1e-4;
const float DETAIL_SCALE = 0.004;
const vec3 AMBIENT = vec3(0.08, 0.08, 0.13);
const float LAND_GAIN = 0.07;  // the land stays a dark shape against the sky
const float SUN_GAIN = 10.0;
const float MIN_DOT = 0.01;
const float FOG_EXPONENT = 1.67;
const float FOG_DENSITY = 1e-8;
const WaterLook WATER = WaterLook(0.5, 1.0, 6.0, 0.7);  // shore, light, wave gain, second band
const float DITHER = 0.0039;

// The clock of the land's motion: the show time, so the landscape follows the music.
float landscapeTime() { return u_ScreenSize.z; }

// Fractional Brownian motion with derivatives, from the first amplitude and slope matrix
// given; each octave first drifts along x by `drift` times sin(0.1 i).
vec3 fbmd(vec2 x, int octaves, float lacunarity, float amplitude, mat2 m, float drift)
{
    float value = 0.0;
    vec2 derivative = vec2(0.0);
    for (int i = 0; i < TERRAIN_OCTAVES + 1; ++i) {
        if (i >= octaves) break;
        x.x += drift * sin(0.1 * float(i));
        vec3 n = common_noised(x);
        value += amplitude * n.x;
        derivative += amplitude * m * n.yz;
        amplitude *= GAIN;
        x = lacunarity * OCTAVE_TURN * x;
        m = lacunarity * OCTAVE_TURN_INVERSE * m;
    }
    return vec3(value, derivative);
}

// Far away the finest octaves move the ground by less than the marches resolve there: the
// distance seen by a ray that has come lodDistance from the eye leaves out the last one to
// four of the eight octaves the land can have. Each octave's values lie in -1..1 around a
// mean of 0, so octave i moves the ground by at most HEIGHT_AMPLITUDE times its amplitude
// (0.565 * 0.57^i at most, with u_Choco up to 1.5). A tail is dropped where its spread is
// below twice the march's stop band times the distance; the refinement steps and every
// normal take the full sum.
const float LOD_TOLERANCE = 2.0 * MARCH_PRECISION;
// The spreads of the octave tails from 7, 6, 5 and 4 on.
const vec4 DROP_BEYOND = vec4(4.42, 12.17, 25.76, 49.63) / LOD_TOLERANCE;

// The land's noise sum, from its first `octaves` octaves at most: still while u_Choco is
// 0, breathing and drifting above it.
vec3 landNoise(vec2 x, int octaves)
{
    float time = landscapeTime();
    bool moving = u_Choco > 0.0;
    float amplitude = FIRST_AMPLITUDE + u_Choco * 0.01 * sin(0.5 * x.y + time);
    mat2 m = mat2(1.0);
    m[0][0] = 1.0 + u_Choco * 0.5 * sin(0.1 * x.x + time);
    float drift = moving ? time * u_Choco * 0.01 : 0.0;
    return fbmd(x, min(octaves, moving ? TERRAIN_OCTAVES + 1 : TERRAIN_OCTAVES), LACUNARITY, amplitude, m, drift);
}

vec3 detail(vec2 x)
{
    return fbmd(x, DETAIL_OCTAVES, DETAIL_LACUNARITY, FIRST_AMPLITUDE, mat2(1.0), 0.0);
}

// A radial height profile at distance l >= 0 from its centre, for profile = (inner radius
// A, outer radius B, crest M, inner height N): N at the centre, rising to M at A, falling
// to 0 at B and beyond. (Its mirror half for negative l is constant here: M - N.)
float radialProfile(float l, vec4 profile)
{
    float A = profile.x, B = profile.y, M = profile.z, N = profile.w;
    return N * smoothstep(0.0, A, l) - M * smoothstep(A, B, l) + M - N;
}

// Vertical distance from p down to the land (negative below it), from the noise sum there.
float groundDistance(vec3 p, float sum)
{
    float offset = -RISE_Z * p.z + FALL_X * p.x - radialProfile(length(p.xz), CRATER)
                   - radialProfile(distance(p.xz, RING_CENTRE), RING);
    return HEIGHT_AMPLITUDE + p.y + sum * HEIGHT_AMPLITUDE + offset;
}

// The distance and the land's normal (from the noise slopes alone).
float fTerrain(vec3 p, out vec3 normal)
{
    vec3 s = landNoise(p.xz * HEIGHT_SCALE, TERRAIN_OCTAVES + 1);
    s.yz *= HEIGHT_SCALE * HEIGHT_AMPLITUDE;
    s.z += NORMAL_TILT;
    normal = normalize(vec3(s.y, 1.0, s.z));
    return groundDistance(p, s.x);
}

// The distance alone, at the detail a ray that has come lodDistance from the eye resolves:
// the steps of the marches use only this, and the compiler drops the slope arithmetic.
float fTerrainDistance(vec3 p, float lodDistance)
{
    bvec4 drop = greaterThan(vec4(lodDistance), DROP_BEYOND);
    int dropped = int(drop.x) + int(drop.y) + int(drop.z) + int(drop.w);
    return groundDistance(p, landNoise(p.xz * HEIGHT_SCALE, TERRAIN_OCTAVES + 1 - dropped).x);
}

// The view ray takes the detail its distance resolves, however far.
float viewLodLimit(vec3 rd)
{
    return 1e30;
}

LANDSCAPE_TERRAIN_MARCHES

// Colour of the surface at ro + t*rd. quality 1 adds the detail normals and lets the
// shadow march skip ahead; quality 0 (reflections) marches the shadow plainly.
Shade shadePoint(vec3 ro, vec3 rd, float t, int object, float ground, vec3 N, float quality)
{
    vec3 s = u_SunDirection;
    vec3 sky = common_sky(ro, rd, s);
    if (object == OBJECT_SKY) return Shade(sky, 1.0, vec3(0.0, 1.0, 0.0), 1.0, vec2(0.0));

    vec3 p = ro + t * rd;
    vec3 L = s;
    vec3 V = -rd;

    // Broad light patches of a slow pattern; the rough slopes between the flat tops carry
    // fine ridges up close.
    float plateau = saturate(pow(max(N.y, 0.0), 20.0));
    vec3 pattern = clamp(detail(p.xz * PATTERN_SCALE), 0.0, 1.0);
    if (quality == 1.0) {
        N.xz += detail(p.xz * DETAIL_SCALE).yz * pattern.x * saturate(100.0 / t) * saturate(0.8 - 0.5 * plateau) * 0.8;
        N = normalize(N);
    }
    float roughness = mix(1.0 - 0.5 * pattern.x, 0.45 * plateau, u_Choco);
    vec3 albedo = GROUND_ALBEDO + pattern.x;

    bool water = object == OBJECT_WATER;
    float coast = 0.0;  // a tenth of the water depth under p
    if (water) {
        coast = (ground - p.y) * 0.1;
        albedo *= 0.5;
    }

    vec3 sun = common_suncolor(N, s) * SUN_GAIN;
    float eyeDistance = length(rayOrigin - p);
    float fog = clamp(pow(eyeDistance, FOG_EXPONENT) * FOG_DENSITY, 0.0, 1.0);

    vec3 ambient = AMBIENT * L.y * (2.0 + 8.0 * u_Choco);
    vec3 indirect = ambient * albedo;
    float F;
    vec3 direct = common_structureDirect(N, rd, L, albedo, roughness, sun, MIN_DOT, F);

    if (!water) {
        float lit = saturate(calcShadow(p + SHADOW_LIFT * N, L, quality, eyeDistance));
        vec3 colour = mix(LAND_GAIN * (indirect + lit * direct), min(vec3(1.0), sky), fog);
        return Shade(colour, common_windowDepth(p, u_WorldToClip), N, roughness, vec2(0.0));
    }

    vec2 w;
    vec3 colour = common_waterColour(p, V, L, coast, fog, indirect + direct, sky, u_ScreenSize.w, WATER, w);
    return Shade(colour, common_windowDepth(p, u_WorldToClip), vec3(0.0, 1.0, 0.0), roughness, w);
}

LANDSCAPE_TERRAIN_MAIN
#endif
