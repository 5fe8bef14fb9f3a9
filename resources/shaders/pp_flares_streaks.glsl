// One pass of the horizontal streaks: a biased, exponentially weighted horizontal blur plus
// a faint copy from a little higher up. Repeated passes spread the streaks further. Only
// the part of the screen below the door height (UV.y < door) streaks.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D colorTexture1;
layout(location = 20) uniform int NumSamples;
layout(location = 21) uniform float Weight;
layout(location = 22) uniform float StepScale;  // tap spacing in pixels of the screen diagonal
layout(location = 23) uniform float SampleAtt;
layout(location = 24) uniform float Bias;
layout(location = 25) uniform float YOffset;
layout(location = 26) uniform float YWeight;
layout(location = 27) uniform float door;

layout(location = 0) out vec3 out_Color;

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
    if (door <= UV.y) {
        out_Color = vec3(0.0);
        return;
    }
    vec2 tapStep = vec2(StepScale / length(u_ScreenSize.xy), 0.0);
    out_Color = StreakBlur(UV, tapStep) + YWeight * StreakBlur(UV + vec2(0.0, YOffset), tapStep);
}
#endif
