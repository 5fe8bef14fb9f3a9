// One pass of the horizontal streaks: a biased, exponentially weighted horizontal blur plus
// a faint copy of the blur a little higher up. Repeated passes spread the streaks further.
// Only the part of the screen below the door height (UV.y < door) streaks.
// Built twice. Without STREAK_SUM the pass blurs each row of its input into an image of
// rows; with STREAK_SUM it adds the row image read YOffset higher, times YWeight, to the
// row image itself and blacks out everything at or above the door. Blurring each row once
// and reading it twice halves the reads of blurring at both heights, and is the same sum
// but where the bias cut falls between the two rows the higher read lies between: there the
// cut is taken row by row.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D colorTexture1;  // the input, or the row image to sum
layout(location = 20) uniform int NumSamples;
layout(location = 21) uniform float Weight;
layout(location = 22) uniform float StepScale;  // tap spacing in pixels of the screen diagonal
layout(location = 23) uniform float SampleAtt;
layout(location = 24) uniform float Bias;
layout(location = 25) uniform float YOffset;
layout(location = 26) uniform float YWeight;
layout(location = 27) uniform float door;

layout(location = 0) out vec3 out_Color;

#ifdef STREAK_SUM
void main()
{
    if (door <= UV.y) {
        out_Color = vec3(0.0);
        return;
    }
    out_Color = texelFetch(colorTexture1, ivec2(gl_FragCoord.xy), 0).rgb +
                YWeight * textureLod(colorTexture1, UV + vec2(0.0, YOffset), 0.0).rgb;
}
#else
// The centre tap unbiased, the side taps with Bias taken off (never below 0).
vec3 StreakBlur(vec2 uv, vec2 tapStep)
{
    vec3 sum = Weight * textureLod(colorTexture1, uv, 0.0).rgb;
    for (int i = 1; i <= NumSamples; ++i) {
        vec2 offset = float(i) * tapStep;
        vec3 right = max(textureLod(colorTexture1, uv + offset, 0.0).rgb - Bias, 0.0);
        vec3 left = max(textureLod(colorTexture1, uv - offset, 0.0).rgb - Bias, 0.0);
        sum += Weight * exp(-float(i) * SampleAtt) * (right + left);
    }
    return sum;
}

void main()
{
    out_Color = StreakBlur(UV, vec2(StepScale / length(common_designScreenSize()), 0.0));
}
#endif
#endif
