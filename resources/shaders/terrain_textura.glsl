// The coast's bump pattern: sine stripes bent by a sum of value noise and a simplex
// noise, in all four channels. Baked once into a 512 x 512 texture that repeats.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 o_Color;

const float TEXELS_PER_UNIT = 256.0 / 9.0;
const float SIMPLEX_BEND = 3.1;
const float SIMPLEX_SCALE = 70.0;
const float SKEW = 0.366025404;    // (sqrt(3) - 1) / 2
const float UNSKEW = 0.211324865;  // (3 - sqrt(3)) / 6
const float TAU_HASH = 6.2831853;

// 0..1 from the classic sine hash.
float sineHash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453123);
}

// Value noise in -1..1 with a smooth fade between the lattice corners.
float valueNoise(vec2 x)
{
    vec2 i = floor(x);
    vec2 f = fract(x);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = sineHash(i);
    float b = sineHash(i + vec2(1.0, 0.0));
    float c = sineHash(i + vec2(0.0, 1.0));
    float d = sineHash(i + vec2(1.0, 1.0));
    return -1.0 + 2.0 * mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Unit gradient of a simplex corner, its angle from the sine hash.
vec2 cornerGradient(vec2 i)
{
    float angle = TAU_HASH * sineHash(i);
    return vec2(cos(angle), sin(angle));
}

// 2D simplex noise, about -1..1: three corners, falloff (0.5 - r^2)^4.
float simplex(vec2 p)
{
    vec2 i = floor(p + (p.x + p.y) * SKEW);
    vec2 a = p - i + (i.x + i.y) * UNSKEW;
    vec2 o = a.x > a.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec2 b = a - o + UNSKEW;
    vec2 c = a - 1.0 + 2.0 * UNSKEW;
    vec3 h = max(0.5 - vec3(dot(a, a), dot(b, b), dot(c, c)), 0.0);
    vec3 n = h * h * h * h
             * vec3(dot(a, cornerGradient(i)), dot(b, cornerGradient(i + o)), dot(c, cornerGradient(i + 1.0)));
    return SIMPLEX_SCALE * (n.x + n.y + n.z);
}

void main()
{
    vec2 uv = gl_FragCoord.xy / TEXELS_PER_UNIT;
    float v = valueNoise(uv / 16.0) * 16.0 + valueNoise(uv / 8.0) * 8.0 + valueNoise(uv / 4.0) * 4.0
              + valueNoise(uv / 2.0) * 2.0 + valueNoise(uv) + valueNoise(2.0 * uv) * 0.5;
    o_Color = vec4(sin(2.0 * v + SIMPLEX_BEND * simplex(uv)));
}
#endif
