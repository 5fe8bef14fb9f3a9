// A gentle relief for the volcanic rock: four octaves of a lattice-difference value noise
// over the unit square, baked once into a 1024 x 1024 texture with the same value in all
// four channels (about -0.05..0.05).

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 o_Color;
uniform vec4 iResolution;

const int OCTAVES = 4;
const float BASE_SCALE = 0.4;
const float OCTAVE_OFFSET = 9.0;  // each octave starts elsewhere in the lattice
const float FIRST_AMPLITUDE = 0.5;
const float GAIN = 0.8;
const float OUTPUT_SCALE = 1.0 / 20.0;

// Value noise in 0..1 with the smoothstep fade.
float valueNoise(vec2 x)
{
    vec2 p = floor(x);
    vec2 f = fract(x);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(common_hash12(p), common_hash12(p + vec2(1.0, 0.0)), u.x),
               mix(common_hash12(p + vec2(0.0, 1.0)), common_hash12(p + vec2(1.0, 1.0)), u.x), u.y);
}

// The noise's alternating sum over the unit square at x: n(1,1) - n(1,0) + n(0,1) - n(0,0),
// a zero-mean ridge pattern.
float differenceNoise(vec2 x)
{
    return valueNoise(x + vec2(1.0, 1.0))
           - (valueNoise(x + vec2(1.0, 0.0)) - (valueNoise(x + vec2(0.0, 1.0)) - valueNoise(x)));
}

void main()
{
    vec2 uv = gl_FragCoord.xy / iResolution.xy;
    float sum = 0.0;
    float scale = BASE_SCALE;
    float amplitude = FIRST_AMPLITUDE;
    for (int i = 0; i < OCTAVES; ++i) {
        sum += amplitude * differenceNoise(uv * scale + OCTAVE_OFFSET * float(i));
        scale *= 2.0;
        amplitude *= GAIN;
    }
    o_Color = vec4(sum * OUTPUT_SCALE);
}
#endif
