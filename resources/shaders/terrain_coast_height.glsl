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

#include "parts/derivative_fbm.glsl"

void main()
{
    o_Color = vec4(fbmd(gl_FragCoord.xy / iResolution.xy), 1.0);
}
#endif
