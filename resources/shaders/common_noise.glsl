// Hashes and value noise shared by terrains, textures, particles and post passes.
//
//   common_hash(p)          vec3 -> 0..1, the lattice hash of common_noise.
//   common_hash11(x)        float -> 0..1.
//   common_hash12(p)        vec2 -> 0..1 (screen dither, terrain noise).
//   common_hash13(p)        vec3 -> 0..1.
//   common_noise(x)         smooth value noise in 0..1, lattice spacing 1.
//   common_fbm4(p, tau)     four octaves of common_noise (1, 2, 1/2, 1/4 of p) averaged;
//                           tau drifts the half-frequency octave along y.
//   common_fbm3(p, tau)     three octaves (1, 1/2, 1/4) times 0.3, drifting the same way.
//   common_noised(x)        2D value noise in -1..1 with quintic fade over common_hash12
//                           corners and its partial derivatives: (value, d/dx, d/dy).
//   common_fbmd(x, octaves, amplitude, gain, lacunarity, turn)  fractional Brownian
//                           motion of common_noised for height fields: the first octave
//                           at `amplitude`, each next one `gain` times weaker on a domain
//                           turned by `turn` (a rotation) and scaled by `lacunarity`;
//                           (height, d/dx, d/dy), the slopes per unit of x.
//   common_curlNoise(v, e)  unit vector built from the gradient of common_noise
//                           (central differences of step e); 0 where the gradient
//                           components are all equal.
//
// All hashes are arithmetic (no sine), so they give the same values in every stage,
// compute included.

const float COMMON_HASH_SCALE = 0.1031;

float common_hash(vec3 p)
{
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float common_hash11(float x)
{
    vec3 q = fract(vec3(x) * COMMON_HASH_SCALE);
    q += dot(q, q.yzx + 19.19);
    return fract((q.x + q.y) * q.z);
}

float common_hash12(vec2 p)
{
    vec3 q = fract(p.xyx * COMMON_HASH_SCALE);
    q += dot(q, q.yzx + 9.0);
    return fract((q.x + q.y) * q.z);
}

float common_hash13(vec3 p)
{
    vec3 q = fract(p * COMMON_HASH_SCALE);
    q += dot(q, q.yzx + 19.19);
    return fract((q.x + q.y) * q.z);
}

// Trilinear blend of the corner hashes of the unit cell holding x, with the cubic fade
// f*f*(3-2f) so the noise has a continuous first derivative.
float common_noise(vec3 x)
{
    vec3 i = floor(x);
    vec3 f = fract(x);
    vec3 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(common_hash(i + vec3(0.0, 0.0, 0.0)), common_hash(i + vec3(1.0, 0.0, 0.0)), u.x),
                   mix(common_hash(i + vec3(0.0, 1.0, 0.0)), common_hash(i + vec3(1.0, 1.0, 0.0)), u.x), u.y),
               mix(mix(common_hash(i + vec3(0.0, 0.0, 1.0)), common_hash(i + vec3(1.0, 0.0, 1.0)), u.x),
                   mix(common_hash(i + vec3(0.0, 1.0, 1.0)), common_hash(i + vec3(1.0, 1.0, 1.0)), u.x), u.y),
               u.z);
}

float common_fbm4(vec3 p, float tau)
{
    return (common_noise(p) + common_noise(2.0 * p) + common_noise(0.5 * p + vec3(0.0, tau, 0.0)) +
            common_noise(0.25 * p)) * 0.25;
}

float common_fbm3(vec3 p, float tau)
{
    return (common_noise(p) + common_noise(0.5 * p + vec3(0.0, tau, 0.0)) + common_noise(0.25 * p)) * 0.3;
}

vec3 common_noised(vec2 x)
{
    vec2 p = floor(x);
    vec2 w = fract(x);
    vec2 u = w * w * w * (w * (w * 6.0 - 15.0) + 10.0);
    vec2 du = 30.0 * w * w * (w * (w - 2.0) + 1.0);
    float a = common_hash12(p);
    float b = common_hash12(p + vec2(1.0, 0.0));
    float c = common_hash12(p + vec2(0.0, 1.0));
    float d = common_hash12(p + vec2(1.0, 1.0));
    float k1 = b - a;
    float k2 = c - a;
    float k4 = a - b - c + d;
    return vec3(-1.0 + 2.0 * (a + k1 * u.x + k2 * u.y + k4 * u.x * u.y),
                2.0 * du * vec2(k1 + k4 * u.y, k2 + k4 * u.x));
}

// The slopes of each octave come back to x through the inverse of the turns and scales
// so far (a rotation's inverse is its transpose).
vec3 common_fbmd(vec2 x, int octaves, float amplitude, float gain, float lacunarity, mat2 turn)
{
    float height = 0.0;
    vec2 slope = vec2(0.0);
    mat2 m = mat2(1.0);
    for (int i = 0; i < octaves; ++i) {
        vec3 n = common_noised(x);
        height += amplitude * n.x;
        slope += amplitude * m * n.yz;
        amplitude *= gain;
        x = lacunarity * turn * x;
        m = lacunarity * transpose(turn) * m;
    }
    return vec3(height, slope);
}

// (dn/dy - dn/dz, dn/dz - dn/dx, dn/dx - dn/dy) normalised. The guard keeps a flat spot
// (all partials equal) from turning a particle's position into NaN.
vec3 common_curlNoise(vec3 v, float e)
{
    const float MIN_LENGTH = 1e-20;
    vec3 dx = vec3(e, 0.0, 0.0);
    vec3 dy = vec3(0.0, e, 0.0);
    vec3 dz = vec3(0.0, 0.0, e);
    vec3 g = vec3(common_noise(v + dx) - common_noise(v - dx),
                  common_noise(v + dy) - common_noise(v - dy),
                  common_noise(v + dz) - common_noise(v - dz)) / (2.0 * e);
    vec3 c = vec3(g.y - g.z, g.z - g.x, g.x - g.y);
    float len = length(c);
    return len > MIN_LENGTH ? c / len : vec3(0.0);
}
