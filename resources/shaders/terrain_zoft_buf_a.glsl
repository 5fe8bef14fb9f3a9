// The ship scene's landscape as a baked height field: its 7 octaves of value noise (first
// amplitude 0.55, gain 0.57, lacunarity 2.3, each octave turned like the landscape's) over
// the unit square (one cell of the first octave), written as (height, d/du, d/dv, 1) with
// the slopes per unit of uv. Its finest octave has 148 cells across: 1024 texels hold it.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 o_Color;
uniform vec4 iResolution;

const int OCTAVES = 7;
const float FIRST_AMPLITUDE = 0.55;
const float GAIN = 0.57;
const float LACUNARITY = 2.3;
const mat2 OCTAVE_TURN = mat2(0.92, -0.39, 0.39, 0.92);

void main()
{
    vec2 x = gl_FragCoord.xy / iResolution.xy;
    o_Color = vec4(common_fbmd(x, OCTAVES, FIRST_AMPLITUDE, GAIN, LACUNARITY, OCTAVE_TURN), 1.0);
}
#endif
