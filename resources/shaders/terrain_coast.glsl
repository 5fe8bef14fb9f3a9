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

TER_FRAG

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
const float MIN_DOT = 0.01;
const float DITHER = 0.0003;

// A long-tailed weight in -1..0: most lattice corners get a small one, a few a large one,
// so most of the land stays low and a few cells rise into peaks. The corner's hash picks
// k in 0..254, and the weight of k is -(1 - log2(0.5 k + 1) / log2(128.5))^1.5; the 255
// weights are kept here, since a log and a root at every corner of every octave were the
// largest single cost of the terrain.
const float EXP_WEIGHT[255] = float[](
    -1.0, -0.877403617, -0.793719351, -0.730762124, -0.680625498, -0.639172256, -0.603972435, -0.573480546,
    -0.546654344, -0.522758961, -0.501257241, -0.481745213, -0.463911563, -0.447511613, -0.432349622, -0.418266654,
    -0.405132025, -0.392836958, -0.381290048, -0.370413691, -0.360141575, -0.350416511, -0.341188967, -0.332415581,
    -0.324058443, -0.316083968, -0.308462471, -0.301167458, -0.294175267, -0.287464648, -0.281016499, -0.274813473,
    -0.268839926, -0.263081551, -0.257525384, -0.252159506, -0.246973038, -0.241955951, -0.237099037, -0.232393801,
    -0.227832347, -0.223407418, -0.219112262, -0.214940578, -0.210886508, -0.20694463, -0.203109831, -0.199377358,
    -0.195742741, -0.192201793, -0.188750595, -0.185385466, -0.182102889, -0.178899631, -0.175772592, -0.172718838,
    -0.169735625, -0.166820347, -0.16397053, -0.161183819, -0.158458009, -0.155790985, -0.153180748, -0.150625363,
    -0.148123056, -0.145672068, -0.143270746, -0.140917554, -0.138610959, -0.136349529, -0.134131908, -0.131956786,
    -0.129822895, -0.127729043, -0.125674084, -0.123656914, -0.121676467, -0.119731732, -0.117821731, -0.11594554,
    -0.114102244, -0.112290993, -0.110510945, -0.108761303, -0.107041292, -0.105350167, -0.103687219, -0.102051757,
    -0.100443117, -0.0988606513, -0.0973037407, -0.0957717896, -0.0942642167, -0.0927804634, -0.0913199931, -0.0898822844,
    -0.0884668306, -0.0870731398, -0.0857007429, -0.0843491778, -0.0830180049, -0.0817067921, -0.0804151222, -0.0791426003,
    -0.077888824, -0.0766534209, -0.075436011, -0.0742362589, -0.0730537921, -0.0718882903, -0.0707394257, -0.0696068779,
    -0.0684903339, -0.0673894957, -0.0663040802, -0.0652337894, -0.0641783625, -0.0631375164, -0.0621110015, -0.061098557,
    -0.0600999407, -0.0591149107, -0.058143232, -0.0571846738, -0.0562390201, -0.0553060472, -0.0543855466, -0.0534773171,
    -0.0525811538, -0.0516968593, -0.050824251, -0.0499631353, -0.0491133332, -0.0482746698, -0.0474469699, -0.0466300659,
    -0.0458237976, -0.0450279973, -0.0442425162, -0.0434671938, -0.0427018888, -0.0419464484, -0.0412007347, -0.0404646061,
    -0.0397379324, -0.0390205719, -0.0383124016, -0.037613295, -0.0369231254, -0.0362417735, -0.0355691165, -0.0349050462,
    -0.0342494473, -0.0336022042, -0.0329632163, -0.0323323756, -0.0317095742, -0.0310947169, -0.0304877032, -0.0298884362,
    -0.029296821, -0.0287127662, -0.0281361807, -0.0275669768, -0.027005069, -0.0264503714, -0.0259028003, -0.0253622774,
    -0.0248287246, -0.0243020598, -0.0237822123, -0.0232691057, -0.0227626674, -0.0222628284, -0.021769518, -0.021282671,
    -0.0208022185, -0.0203280989, -0.0198602472, -0.0193986036, -0.0189431068, -0.018493697, -0.0180503186, -0.0176129136,
    -0.0171814319, -0.0167558156, -0.0163360145, -0.0159219764, -0.0155136548, -0.0151109993, -0.0147139644, -0.0143225044,
    -0.0139365736, -0.0135561302, -0.0131811323, -0.0128115388, -0.0124473106, -0.0120884087, -0.0117347967, -0.0113864392,
    -0.0110433018, -0.01070535, -0.010372553, -0.0100448783, -0.00972229894, -0.00940478407, -0.00909230765, -0.00878484454,
    -0.00848236866, -0.0081848586, -0.00789229199, -0.00760464789, -0.00732190814, -0.00704405503, -0.00677107275, -0.00650294637,
    -0.00623966334, -0.00598121248, -0.00572758447, -0.00547877094, -0.00523476722, -0.00499556866, -0.00476117339, -0.00453158235,
    -0.0043067974, -0.0040868246, -0.00387167116, -0.00366134755, -0.00345586729, -0.00325524714, -0.00305950688, -0.00286867097,
    -0.00268276711, -0.0025018279, -0.00232589128, -0.00215499988, -0.00198920374, -0.00182855863, -0.00167312927, -0.0015229889,
    -0.00137822109, -0.00123892166, -0.00110520085, -0.000977185322, -0.000855022285, -0.000738883915, -0.000628973299, -0.000525532989,
    -0.000428857515, -0.00033931114, -0.000257356878, -0.000183605036, -0.000118903474, -6.45327091e-05, -2.27489472e-05);

float expHash(vec2 p)
{
    vec3 p3 = fract(p.xyx * 0.1032);
    p3 += dot(p3, p3.yzx + 9.1);
    int k = int(fract((p3.x + p3.y) * p3.z) * 255.0);  // 0..254, so k mod 255 is k
    return EXP_WEIGHT[k];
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
// six octaves and adds their mean instead. Octave i's corner values lie in [0.1 - level,
// 0.1] times a hash in [0, 1), so it moves the ground by at most HEIGHT_AMPLITUDE *
// amplitude * level around its mean (the mean of expHash over its 255 steps is -0.1167).
// A tail of octaves is dropped where its spread is below LOD_TOLERANCE times the distance,
// twice the march's stop band; the pictures differ from the full sum by a fraction of a
// grey level on average, in single pixels along the fine relief. The refinement steps and
// every normal take the full sum.
const float LOD_TOLERANCE = 2.0 * MARCH_PRECISION;
// The spreads of the octave tails from 7, 6, ... 2 on, and the sums of their means.
const int LOD_STEPS = 6;
const float DROP_BEYOND[LOD_STEPS] = float[](2.052 / LOD_TOLERANCE, 6.593 / LOD_TOLERANCE, 17.308 / LOD_TOLERANCE,
                                             43.044 / LOD_TOLERANCE, 104.459 / LOD_TOLERANCE, 248.62 / LOD_TOLERANCE);
const float DROPPED_MEAN[LOD_STEPS + 1] = float[](0.0, -0.00733, -0.020846, -0.045995, -0.093181, -0.182387, -0.352165);

float fbmValue(vec2 x, float lodDistance)
{
    int dropped = 0;
    for (int i = 0; i < LOD_STEPS; ++i) dropped += int(lodDistance > DROP_BEYOND[i]);
    return fbmd(x, TERRAIN_OCTAVES - dropped, TERRAIN_OCTAVES, true).x + DROPPED_MEAN[dropped];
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

// A falling view ray meets the water, where the mean of a long tail would sink the small
// islands that the dropped octaves lift out of it: it keeps the first four octaves.
float viewLodLimit(vec3 rd)
{
    return rd.y > 0.0 ? CMAX : DROP_BEYOND[4];
}

LANDSCAPE_TERRAIN_MARCHES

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

    float sand = saturate((120.0 - p.y) * 0.005 + N.y - 0.5);
    vec3 snow = snowtex(p.xz * SNOW_SCALE, saturate(0.5e4 / t));
    if (quality == 1.0) N = bump(iChannel1, p * BUMP_SCALE * _BUMPSIZE, N, 1.2 / (1.0 + t / (99.0 * _BUMPINESS)));
    vec3 albedo = clamp(GROUND_ALBEDO + snow, 0.0, 1.0);
    if (quality == 1.0) {
        float plateau = saturate(pow(max(N.y, 0.0), 60.0));
        N.xz += detail(p.xz * DETAIL_SCALE).yz * saturate(600.0 / t) * plateau * 0.3;
    }
    float roughness = min(1.0 - 0.15 * sand - 0.32 * snow.r + 0.1 * t, 1.0);

    bool water = object == OBJECT_WATER;
    float coast = 0.0;  // a tenth of the water depth under p
    if (water) {
        coast = (ground - p.y) * 0.1;
        albedo *= 0.5;
    }

    // The sunlight is common_structureDirect's arithmetic, written out in this order: the
    // call, which takes the sun's colour first, compiles here to a rounding that moves
    // single pixels of the coast by a grey level.
    float NdotL = max(dot(N, L), MIN_DOT);
    float NdotV = max(dot(N, V), MIN_DOT);
    float NdotH = max(dot(N, H), MIN_DOT);
    float VdotH = max(dot(V, H), MIN_DOT);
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
        float lit = saturate(calcShadow(p + SHADOW_LIFT * N, L, 1.0 - quality, eyeDistance));
        return Shade(mix(indirect + lit * direct, sky, fog), common_windowDepth(p, u_WorldToClip), N, roughness, vec2(0.0));
    }

    vec2 w;
    vec3 colour = common_waterColour(p, V, L, coast, fog, indirect + direct, sky, u_ScreenSize.w, WATER, w);
    return Shade(colour, common_windowDepth(p, u_WorldToClip), vec3(0.0, 1.0, 0.0), roughness, w);
}

LANDSCAPE_TERRAIN_MAIN
#endif
