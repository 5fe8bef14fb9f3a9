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

in vec2 UV;
in vec3 rayOrigin;
in vec3 rayDirection;

layout(location = 0) out vec3 out_Albedo;
layout(location = 1) out vec3 out_Specular;
layout(location = 2) out vec3 out_Normal;
layout(location = 3) out vec3 out_RME;
layout(location = 4) out float out_AO;

const int OBJECT_TERRAIN = 0;
const int OBJECT_WATER = 1;
const int OBJECT_SKY = 2;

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
const float HALF_DEGREE = 0.00873;  // pi / 360: half a field-of-view degree in radians
const int SHADOW_STEPS = 10;
const float SHADOW_REACH = 800.0;
const float SHADOW_LIFT = 0.1;
const int REFLECTION_STEPS = 20;
const int REFLECTION_REFINE_STEPS = 3;
const float REFLECTION_REACH = 4000.0;
const float REFLECTION_CEILING = 500.0;

// Shading.
const vec3 GROUND_ALBEDO = vec3(0.2, 0.15, 0.1);
const float PATTERN_SCALE = 1e-4;
const float DETAIL_SCALE = 0.004;
const vec3 AMBIENT = vec3(0.08, 0.08, 0.13);
const float LAND_GAIN = 0.07;  // the land stays a dark shape against the sky
const float SUN_GAIN = 10.0;
const float INV_PI = 0.3183099;
const float FOG_EXPONENT = 1.67;
const float FOG_DENSITY = 1e-8;
const float WAVE_GAIN = 6.0;
const float SECOND_FOAM = 0.7;
const float WAVE_PI = 3.14159265;
const float DITHER = 0.0039;

float clamp01(float x) { return clamp(x, 0.0, 1.0); }

// The clock of the land's motion: the show time, so the landscape follows the music.
float landscapeTime() { return u_ScreenSize.z; }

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

// Value noise with quintic fade over hashed lattice corners: (value in -1..1, d/dx, d/dy).
vec3 noised(vec2 x)
{
    vec2 p = floor(x);
    vec2 w = fract(x);
    vec2 u = w * w * w * (w * (w * 6.0 - 15.0) + 10.0);
    vec2 du = 30.0 * w * w * (w * (w - 2.0) + 1.0);
    float h00 = common_hash12(p);
    float h10 = common_hash12(p + vec2(1.0, 0.0));
    float h01 = common_hash12(p + vec2(0.0, 1.0));
    float h11 = common_hash12(p + vec2(1.0, 1.0));
    float k1 = h10 - h00;
    float k2 = h01 - h00;
    float k4 = h00 - h10 - h01 + h11;
    return vec3(-1.0 + 2.0 * (h00 + k1 * u.x + k2 * u.y + k4 * u.x * u.y),
                2.0 * du * vec2(k1 + k4 * u.y, k2 + k4 * u.x));
}

// Fractional Brownian motion with derivatives, from the first amplitude and slope matrix
// given; each octave first drifts along x by `drift` times sin(0.1 i).
vec3 fbmd(vec2 x, int octaves, float lacunarity, float amplitude, mat2 m, float drift)
{
    float value = 0.0;
    vec2 derivative = vec2(0.0);
    for (int i = 0; i < octaves; ++i) {
        x.x += drift * sin(0.1 * float(i));
        vec3 n = noised(x);
        value += amplitude * n.x;
        derivative += amplitude * m * n.yz;
        amplitude *= GAIN;
        x = lacunarity * OCTAVE_TURN * x;
        m = lacunarity * OCTAVE_TURN_INVERSE * m;
    }
    return vec3(value, derivative);
}

// The land's noise sum: still while u_Choco is 0, breathing and drifting above it.
vec3 landNoise(vec2 x)
{
    float time = landscapeTime();
    bool moving = u_Choco > 0.0;
    float amplitude = FIRST_AMPLITUDE + u_Choco * 0.01 * sin(0.5 * x.y + time);
    mat2 m = mat2(1.0);
    m[0][0] = 1.0 + u_Choco * 0.5 * sin(0.1 * x.x + time);
    float drift = moving ? time * u_Choco * 0.01 : 0.0;
    return fbmd(x, moving ? TERRAIN_OCTAVES + 1 : TERRAIN_OCTAVES, LACUNARITY, amplitude, m, drift);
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
    vec3 s = landNoise(p.xz * HEIGHT_SCALE);
    s.yz *= HEIGHT_SCALE * HEIGHT_AMPLITUDE;
    s.z += NORMAL_TILT;
    normal = normalize(vec3(s.y, 1.0, s.z));
    return groundDistance(p, s.x);
}

// The distance alone: the steps of the marches use only this, and the compiler drops the
// slope arithmetic from it.
float fTerrainDistance(vec3 p)
{
    return groundDistance(p, landNoise(p.xz * HEIGHT_SCALE).x);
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

float geometryDistance(vec3 p)
{
    return min(p.y, fTerrainDistance(p));
}

// Width of one pixel at distance t.
float pixelFootprint(float t)
{
    return t * 2.0 * sin(uFOV * HALF_DEGREE) / iResolution.x;
}

float intersect(vec3 ro, vec3 rd, out Probe probe)
{
    probe.object = OBJECT_SKY;
    float t = 1.0;
    for (int i = 0; i < MARCH_STEPS; ++i) {
        float d = geometryDistance(ro + t * rd);
        if (d < MARCH_PRECISION * t || t > CMAX) break;
        t += d;
    }
    for (int i = 0; i < REFINE_STEPS; ++i) t += geometry(ro + t * rd, probe) - pixelFootprint(t);
    if (t >= CMAX - 1.0) probe.object = OBJECT_SKY;
    return t;
}

// Soft shadow toward rd: 0 in shadow, growing with the clearance of the ray.
float calcShadow(vec3 ro, vec3 rd, float extra)
{
    ro += rd;
    float t = 0.1;
    float m = 1e9;
    for (int i = 0; i < SHADOW_STEPS; ++i) {
        float d = geometryDistance(ro + t * rd);
        m = min(m, 4.0 * (d - 0.01) / t);
        if (t > SHADOW_REACH) break;
        if (d < 0.0001 * t) return 0.0;
        t += d + extra;
    }
    return m;
}

// One breaking foam band: x is the shore weight, c how far out the water is, time the phase.
float wave(float x, float c, float time)
{
    float q = 0.25 * time;
    float f = fract(q);
    float o = sin(f * WAVE_PI + 0.5);
    o *= o;
    float arg = o + x * WAVE_PI - 2.0 * (f * WAVE_PI - o);
    x *= clamp01(-0.12 + 0.2 * sin(arg));
    x *= c * c * WAVE_GAIN;
    float fade = 1.0 - min(1.0, 1.5 * fract(q + 0.4));
    return x * fade * fade;
}

float windowDepth(vec3 p)
{
    vec4 q = u_WorldToClip * vec4(p, 1.0);
    return 0.5 * (q.z / q.w) + 0.5;
}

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
    vec3 H = normalize(L + V);

    // Broad light patches of a slow pattern; the rough slopes between the flat tops carry
    // fine ridges up close.
    float plateau = clamp01(pow(max(N.y, 0.0), 20.0));
    vec3 pattern = clamp(detail(p.xz * PATTERN_SCALE), 0.0, 1.0);
    if (quality == 1.0) {
        N.xz += detail(p.xz * DETAIL_SCALE).yz * pattern.x * clamp01(100.0 / t) * clamp01(0.8 - 0.5 * plateau) * 0.8;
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

    float NdotL = max(dot(N, L), 0.01);
    float NdotV = max(dot(N, V), 0.01);
    float NdotH = max(dot(N, H), 0.01);
    float VdotH = max(dot(V, H), 0.01);
    float F = Fresnel(VdotH, 0.0);
    float brdf = GGX(NdotL, NdotV, NdotH, roughness, F);
    float diffuse = NdotL * INV_PI * (1.0 - F);
    vec3 sun = common_suncolor(N, s) * SUN_GAIN;
    float fog = clamp(pow(length(rayOrigin - p), FOG_EXPONENT) * FOG_DENSITY, 0.0, 1.0);

    vec3 ambient = AMBIENT * L.y * (2.0 + 8.0 * u_Choco);
    vec3 indirect = ambient * albedo;
    vec3 direct = diffuse * albedo + brdf * sun * NdotL;

    if (!water) {
        float lit = clamp01(calcShadow(p + SHADOW_LIFT * N, L, quality));
        vec3 colour = mix(LAND_GAIN * (indirect + lit * direct), min(vec3(1.0), sky), fog);
        return Shade(colour, windowDepth(p), N, roughness, vec2(0.0));
    }

    vec2 w;
    w.x = max(0.01, V.y);
    float shore = clamp01(0.5 - coast);
    float r = u_ScreenSize.w;
    float phase = 0.25 * r + 0.2 * sin(r + 0.001 * p.x + 0.005 * p.z);
    float c2 = clamp01(coast);
    float foam = wave(shore, c2, phase) + SECOND_FOAM * wave(shore, c2, phase + 2.1);
    w.y = c2 + foam - fog;
    vec3 base = shore * (indirect + direct);
    base = mix(base, vec3(1.5 * L.y), 2.0 * foam);
    return Shade(mix(base, sky, fog), windowDepth(p), vec3(0.0, 1.0, 0.0), roughness, w);
}

// The land seen in the water, or the sky when the reflected ray climbs or runs out.
vec3 calcReflection(vec3 ro, vec3 rd)
{
    ro += rd;
    float t = 0.1;
    vec3 normal;
    for (int i = 0; i < REFLECTION_STEPS; ++i) {
        vec3 q = ro + t * rd;
        float d = fTerrainDistance(q);
        if (t > REFLECTION_REACH || q.y > REFLECTION_CEILING) break;
        if (d < 0.015 * t) {
            for (int j = 0; j < REFLECTION_REFINE_STEPS; ++j) {
                d = fTerrain(ro + t * rd, normal);
                t += d - pixelFootprint(t);
            }
            return shadePoint(ro, rd, t, OBJECT_TERRAIN, d, normal, 0.0).colour;
        }
        t += d + 10.0 + 20.0 * rd.y + 0.04 * t;
    }
    return common_sky(ro, rd, u_SunDirection);
}

void main()
{
    vec3 ro = rayOrigin;
    vec3 rd = normalize(rayDirection);
    Probe probe;
    float t = intersect(ro, rd, probe);
    Shade shade = shadePoint(ro, rd, t, probe.object, probe.ground, probe.normal, 1.0);
    if (probe.object == OBJECT_WATER) {
        vec3 refl = calcReflection(ro + t * rd, reflect(rd, shade.normal));
        float k = clamp01(shade.w.y * mix(0.1, 1.0, pow(1.0 - shade.w.x, 5.0)));
        shade.colour = mix(shade.colour, refl, k);
    }
    out_Albedo = shade.colour + DITHER * common_hash12(gl_FragCoord.xy + u_ScreenSize.w);
    out_Specular = vec3(0.0);
    out_Normal = 0.5 * shade.normal + 0.5;
    out_RME = vec3(shade.roughness, 0.0, 1.0);
    out_AO = 1.0;
    gl_FragDepth = shade.depth;
}
#endif
