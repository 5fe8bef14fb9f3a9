// Lens ghosts and halo from the first bloom level, mirrored through the screen centre.
// info = (ghost spacing, ghost falloff exponent, halo radius, halo falloff exponent).
// Ghost positions wrap around the image, so a ghost leaving one edge re-enters at the other.
// Built twice: with FRINGE_PASS defined it writes each point's weighted ghost (the fringed
// read times the ghost falloff) into an image the flare image's size, once a frame;
// without it the ghosts read that image, one bilinear read a ghost instead of four reads
// and a power.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D colorTexture[3];  // bloom levels; only level 0 is read
layout(binding = 3) uniform sampler2D ghostTexture;     // the weighted ghosts of the fringe pass
layout(location = 200) uniform vec4 info;
layout(location = 201) uniform int NumSamples;

layout(location = 0) out vec3 out_Color;

const vec2 CENTRE = vec2(0.5);
const float CORNER_DISTANCE = 0.70710678;  // length(CENTRE)

// Unit vector of v, or zero at the exact centre where it has no direction.
vec2 SafeNormalize(vec2 v)
{
    float len = length(v);
    return len > 0.0 ? v / len : vec2(0.0);
}

// 1 at the centre falling to 0 at the corners (and beyond), raised to the given power.
float Falloff(vec2 p, float exponent)
{
    return pow(max(1.0 - distance(CENTRE, p) / CORNER_DISTANCE, 0.0), exponent);
}

// Bloom level 0 at p with the channels pulled apart toward the centre.
vec3 FringedRead(vec2 p)
{
    vec2 d = SafeNormalize(CENTRE - p);
    vec3 t0 = texture(colorTexture[0], p).rgb;
    vec3 t1 = texture(colorTexture[0], p + 0.01 * d).rgb;
    vec3 t2 = texture(colorTexture[0], p + 0.02 * d).rgb;
    vec3 t3 = texture(colorTexture[0], p + 0.03 * d).rgb;
    return vec3(0.66 * t0.r + 0.33 * t1.r, 0.33 * t1.g + 0.33 * t2.g, 0.33 * t2.b + 0.66 * t3.b);
}

#ifdef FRINGE_PASS
void main()
{
    out_Color = FringedRead(UV) * Falloff(UV, info.y);
}
#else
void main()
{
    vec2 uv = vec2(1.0) - UV;
    vec2 dir = (CENTRE - uv) * info.x;
    vec2 haloPoint = uv + SafeNormalize(dir) * info.z;
    vec3 halo = FringedRead(haloPoint) * Falloff(haloPoint, info.w);

    vec3 acc = vec3(0.0);
    for (int i = 0; i < NumSamples; ++i) {
        vec2 p = fract(uv + dir * float(i));
        acc += textureLod(ghostTexture, p, 0.0).rgb + halo;
    }
    out_Color = NumSamples > 0 ? acc / float(NumSamples) : vec3(0.0);
}
#endif
#endif
