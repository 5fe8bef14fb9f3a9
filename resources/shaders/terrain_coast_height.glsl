// A height field with its slopes: 9 octaves of value noise with analytic derivatives over
// the unit square, baked once into a 1024 x 1024 texture of (height, d/dx, d/dy, 1).

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 o_Color;
uniform vec4 iResolution;

const int OCTAVES = 9;
const float FIRST_AMPLITUDE = 0.5;
const float GAIN = 0.55;
const float LACUNARITY = 1.9;
const mat2 OCTAVE_TURN = mat2(cos(0.4), -sin(0.4), sin(0.4), cos(0.4));
const mat2 OCTAVE_TURN_INVERSE = mat2(cos(0.4), sin(0.4), -sin(0.4), cos(0.4));

// Value noise in -1..1 with quintic fade, and its two partial derivatives.
vec3 noised(vec2 x)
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

void main()
{
    vec2 x = gl_FragCoord.xy / iResolution.xy;
    float height = 0.0;
    vec2 slope = vec2(0.0);
    float amplitude = FIRST_AMPLITUDE;
    mat2 m = mat2(1.0);  // the turned-and-scaled domain so far, for the chain rule
    for (int i = 0; i < OCTAVES; ++i) {
        vec3 n = noised(x);
        height += amplitude * n.x;
        slope += amplitude * m * n.yz;
        amplitude *= GAIN;
        x = LACUNARITY * OCTAVE_TURN * x;
        m = LACUNARITY * OCTAVE_TURN_INVERSE * m;
    }
    o_Color = vec4(height, slope, 1.0);
}
#endif
