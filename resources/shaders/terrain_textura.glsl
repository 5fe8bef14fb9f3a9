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

// Value noise in -1..1 with a smooth fade between the lattice corners.
float valueNoise(vec2 x)
{
    vec2 i = floor(x);
    vec2 f = fract(x);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = common_sineHash(i);
    float b = common_sineHash(i + vec2(1.0, 0.0));
    float c = common_sineHash(i + vec2(0.0, 1.0));
    float d = common_sineHash(i + vec2(1.0, 1.0));
    return -1.0 + 2.0 * mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

void main()
{
    vec2 uv = gl_FragCoord.xy / TEXELS_PER_UNIT;
    float v = valueNoise(uv / 16.0) * 16.0 + valueNoise(uv / 8.0) * 8.0 + valueNoise(uv / 4.0) * 4.0
              + valueNoise(uv / 2.0) * 2.0 + valueNoise(uv) + valueNoise(2.0 * uv) * 0.5;
    o_Color = vec4(sin(2.0 * v + SIMPLEX_BEND * common_simplex(uv)));
}
#endif
