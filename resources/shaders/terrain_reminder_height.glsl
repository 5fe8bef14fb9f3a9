// The reminder's ground as a baked height field: rows of low dunes, each with a long gentle
// windward slope and a short steep lee, their crests bent and their heights varied by value
// noise, levelled to 0 on a square pad in the middle where the pillar stands. Written as
// (height, d/du, d/dv, 1), the slopes per unit of uv from the height one texel to each side.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 o_Color;
uniform vec4 iResolution;

const float RIDGES = 12.0;            // dune crests across the field
const vec2 WIND = vec2(1.0, 0.3);     // the crests run across this direction
const float WINDWARD_SHARE = 0.75;    // share of a dune's width that rises toward its crest
const float BEND = 0.04;              // how far noise bends the crests, in uv
const float NOISE_CELLS = 5.0;        // noise cells across the field
const float DUNE_HEIGHT = 0.05;
const float PAD_HALF_SIZE = 0.06;     // the level pad, in uv around the centre
const float PAD_SHORE = 0.08;         // the width over which the dunes rise from the pad

float dunes(vec2 uv)
{
    vec2 centred = uv - 0.5;
    vec3 q = vec3(uv * NOISE_CELLS, 0.0);
    float phase = RIDGES * (dot(centred, WIND) + BEND * (2.0 * common_noise(q) - 1.0));
    float f = fract(phase);
    float profile = f < WINDWARD_SHARE ? f / WINDWARD_SHARE : (1.0 - f) / (1.0 - WINDWARD_SHARE);
    profile = smoothstep(0.0, 1.0, profile);
    float size = 0.5 + common_noise(q + vec3(0.0, 0.0, 7.0));
    float pad = smoothstep(PAD_HALF_SIZE, PAD_HALF_SIZE + PAD_SHORE, max(abs(centred.x), abs(centred.y)));
    return DUNE_HEIGHT * size * profile * pad;
}

void main()
{
    vec2 texel = 1.0 / iResolution.xy;
    vec2 uv = gl_FragCoord.xy * texel;
    vec2 du = vec2(texel.x, 0.0);
    vec2 dv = vec2(0.0, texel.y);
    vec2 slope = vec2(dunes(uv + du) - dunes(uv - du), dunes(uv + dv) - dunes(uv - dv)) / (2.0 * texel);
    o_Color = vec4(dunes(uv), slope, 1.0);
}
#endif
