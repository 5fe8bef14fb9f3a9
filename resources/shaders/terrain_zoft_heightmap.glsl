// The ship scene's landscape as a height function for the silhouettes that walk on it: the
// same plane, crater, ring of mountains and noise as "terrain_zoft_main.glsl", with the
// noise cut to four octaves (the billboards only need the ground under their feet) and
// its motion on the real-time clock. Included by the silhouette program after
// "common_uniforms.glsl", "common_noise.glsl" and "common_functions.glsl".
//
//   SPECIAL_TERRAIN   defined: the height source provides fTerrain below.
//   fTerrain(p, normal, quality, rawHeight)
//       vertical distance from p down to the land (negative below it); the land's normal
//       from the noise slopes in `normal` and the noise part of the height in `rawHeight`.
//       quality is accepted for the caller's sake: there is one quality here.
#define SPECIAL_TERRAIN 1

const float ZOFT_HEIGHT_SCALE = 0.00022;  // world units to noise units
const float ZOFT_HEIGHT_AMPLITUDE = 400.0;
const float ZOFT_RISE_Z = 0.3;
const float ZOFT_FALL_X = 0.1;
const float ZOFT_NORMAL_TILT = 0.08;
const int ZOFT_OCTAVES = 4;
const float ZOFT_FIRST_AMPLITUDE = 0.55;
const float ZOFT_GAIN = 0.57;
const float ZOFT_LACUNARITY = 2.3;
const mat2 ZOFT_OCTAVE_TURN = mat2(0.92, -0.39, 0.39, 0.92);
const mat2 ZOFT_OCTAVE_TURN_INVERSE = mat2(0.92, 0.39, -0.39, 0.92);
// (inner radius, outer radius, crest height, inner height) of the crater and the ring.
const vec4 ZOFT_CRATER = vec4(1500.0, 4500.0, 2000.0, 1000.0);
const vec4 ZOFT_RING = vec4(14500.0, 30500.0, 6000.0, 4000.0);
const vec2 ZOFT_RING_CENTRE = vec2(1000.0, 1000.0);

// The land's noise sum with derivatives, breathing and drifting while u_Choco > 0.
vec3 zoftLandNoise(vec2 x)
{
    float time = u_ScreenSize.w;
    float amplitude = ZOFT_FIRST_AMPLITUDE + u_Choco * 0.01 * sin(0.5 * x.y + time);
    mat2 m = mat2(1.0);
    m[0][0] = 1.0 + u_Choco * 0.5 * sin(0.1 * x.x + time);
    float drift = u_Choco > 0.0 ? time * u_Choco * 0.01 : 0.0;
    float value = 0.0;
    vec2 derivative = vec2(0.0);
    for (int i = 0; i < ZOFT_OCTAVES; ++i) {
        x.x += drift * sin(0.1 * float(i));
        vec3 n = common_noised(x);
        value += amplitude * n.x;
        derivative += amplitude * m * n.yz;
        amplitude *= ZOFT_GAIN;
        x = ZOFT_LACUNARITY * ZOFT_OCTAVE_TURN * x;
        m = ZOFT_LACUNARITY * ZOFT_OCTAVE_TURN_INVERSE * m;
    }
    return vec3(value, derivative);
}

// N at the centre, rising to the crest M at radius A, falling to 0 at B and beyond.
float zoftRadialProfile(float l, vec4 profile)
{
    float A = profile.x, B = profile.y, M = profile.z, N = profile.w;
    return N * smoothstep(0.0, A, l) - M * smoothstep(A, B, l) + M - N;
}

float fTerrain(vec3 p, out vec3 normal, float quality, out float rawHeight)
{
    vec3 s = zoftLandNoise(p.xz * ZOFT_HEIGHT_SCALE);
    s.yz *= ZOFT_HEIGHT_SCALE * ZOFT_HEIGHT_AMPLITUDE;
    s.z += ZOFT_NORMAL_TILT;
    normal = normalize(vec3(s.y, 1.0, s.z));
    float offset = -ZOFT_RISE_Z * p.z + ZOFT_FALL_X * p.x - zoftRadialProfile(length(p.xz), ZOFT_CRATER)
                   - zoftRadialProfile(distance(p.xz, ZOFT_RING_CENTRE), ZOFT_RING);
    rawHeight = s.x * ZOFT_HEIGHT_AMPLITUDE;
    return ZOFT_HEIGHT_AMPLITUDE + p.y + rawHeight + offset;
}
