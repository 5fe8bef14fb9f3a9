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

void main()
{
    vec2 x = gl_FragCoord.xy / iResolution.xy;
    o_Color = vec4(common_fbmd(x, OCTAVES, FIRST_AMPLITUDE, GAIN, LACUNARITY, OCTAVE_TURN), 1.0);
}
#endif
