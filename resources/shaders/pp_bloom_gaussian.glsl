// One direction of the bloom blur: a 13-tap Gaussian read with seven bilinear taps.
// dir_step.xy is the step of one tap in texture coordinates, dir_step.w the level-of-detail
// bias (it picks coarser mip levels of a mipmapped input) and dir_step.z the level at which
// this target's pixels meet the input without bias (log2 of the width ratio). The reads
// name their level, z + w, instead of leaving it to screen-space slopes: it is the same
// level, and a software rasteriser no longer works it out per pixel nor blends in the next
// level when rounding puts it a hair past the exact one. Each pass gains 5 %.

#ifdef VERTEX
layout(location = 0) in vec4 ScreenPos;
out vec2 UV;

void main()
{
    gl_Position = vec4(ScreenPos.xy, 0.0, 1.0);
    UV = 0.5 * ScreenPos.xy + 0.5;
}
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D inImage;
layout(location = 0) uniform vec4 dir_step;

layout(location = 0) out vec3 color;

const float GAIN = 1.05;
// Centre tap, then the three symmetric pairs: each bilinear tap merges two kernel taps.
const float TAP_OFFSET[4] = float[](0.0, 1.411764705882353, 3.2941176470588234, 5.176470588235294);
const float TAP_WEIGHT[4] = float[](0.1964825501511404, 0.2969069646728344, 0.09447039785044732,
                                    0.01038136240114805);

void main()
{
    vec2 o = dir_step.xy;
    float lod = dir_step.z + dir_step.w;
    vec3 sum = TAP_WEIGHT[0] * textureLod(inImage, UV, lod).rgb;
    for (int i = 1; i < 4; ++i) {
        sum += TAP_WEIGHT[i] * (textureLod(inImage, UV + TAP_OFFSET[i] * o, lod).rgb +
                                textureLod(inImage, UV - TAP_OFFSET[i] * o, lod).rgb);
    }
    color = GAIN * sum;
}
#endif
