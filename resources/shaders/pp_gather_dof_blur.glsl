// Depth of field, steps 2 and 3: a hexagonal aperture made of three one-sided line blurs
// (90, -150 and -30 degrees) in two passes. The first pass (blurInfo1.z == 0) stores the
// 90-degree blur and the sum of the 90 and -150-degree blurs; the second blurs those along
// -150 and -30 degrees and divides by 3, so the three lines weigh equally.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D colorTexture1;
layout(binding = 1) uniform sampler2D colorTexture2;
layout(binding = 2) uniform sampler2D cocTexture;
layout(location = 200) uniform vec3 blurInfo1;  // xy one-pixel step of line 1, z pass flag
layout(location = 201) uniform vec3 blurInfo2;  // xy one-pixel step of line 2
layout(location = 202) uniform int NumSamples;

layout(location = 0) out vec3 out_Color1;
layout(location = 1) out vec3 out_Color2;

// A neighbour counts only when its circle is not smaller than the centre's (by this much):
// a blurred pixel never gathers the colour of a sharper one in front of it.
const float COC_SLACK = 0.1;

// One-sided line blur from the pixel itself along dir, the step scaled by the pixel's own
// circle. The pixel always counts, and fewer than one sample gives the input colour. With a
// zero circle every tap would read the pixel itself: it is returned unfiltered, exactly.
vec3 BoxBlur(vec2 dir, sampler2D tex)
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    float c0 = texelFetch(cocTexture, pixel, 0).r;
    vec3 sum = texelFetch(tex, pixel, 0).rgb;
    if (c0 <= 0.0) return sum;
    dir *= c0;
    float count = 1.0;
    for (int i = 1; i < NumSamples; ++i) {
        vec2 uv = UV + float(i) * dir;
        if (textureLod(cocTexture, uv, 0.0).r + COC_SLACK >= c0) {
            sum += textureLod(tex, uv, 0.0).rgb;
            count += 1.0;
        }
    }
    return sum / count;
}

void main()
{
    vec3 line1 = BoxBlur(blurInfo1.xy, colorTexture1);
    vec3 line2 = BoxBlur(blurInfo2.xy, colorTexture2);
    out_Color1 = blurInfo1.z > 0.0 ? (line1 + line2) / 3.0 : line1;
    out_Color2 = line1 + line2;
}
#endif
