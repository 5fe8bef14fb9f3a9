// Bright pass: keeps the part of the image whose keyed luminance exceeds THRESHOLD,
// compressed into 0..1 by Y / (OFFSET + Y), with the pixel's chromaticity unchanged.
// The luminance work happens in Yxy (sRGB primaries, D65).

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D inImage;
layout(location = 0) uniform float LUMINANCE;  // the exposure key's input luminance
layout(location = 1) uniform float THRESHOLD;
layout(location = 2) uniform float OFFSET;

layout(location = 0) out vec4 color;

// Column-major: each row of the usual matrix notation is read down a column here.
const mat3 RGB_TO_XYZ = mat3(0.4124, 0.2126, 0.0193,
                             0.3576, 0.7152, 0.1192,
                             0.1805, 0.0722, 0.9505);
const mat3 XYZ_TO_RGB = mat3(3.2405, -0.9693, 0.0556,
                             -1.5371, 1.8760, -0.2040,
                             -0.4985, 0.0416, 1.0572);

float ExposureKey(float average)
{
    return max(0.0, 1.5 - 1.5 / (average * 0.1 + 1.0)) + 0.1;
}

void main()
{
    vec3 XYZ = RGB_TO_XYZ * texture(inImage, UV).rgb;
    float total = XYZ.x + XYZ.y + XYZ.z;
    // A black pixel has no chromaticity and a zero key has no scale: neither is bright.
    if (total <= 0.0 || XYZ.y <= 0.0 || LUMINANCE <= 0.0) {
        color = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec2 xy = XYZ.xy / total;
    float scaled = ExposureKey(LUMINANCE) * XYZ.y / LUMINANCE;
    float bright = max(scaled - THRESHOLD, 0.0);
    float Y = bright > 0.0 ? bright / (OFFSET + bright) : 0.0;
    vec3 keyed = vec3(Y * xy.x / xy.y, Y, Y * (1.0 - xy.x - xy.y) / xy.y);
    color = clamp(vec4(XYZ_TO_RGB * keyed, 1.0), 0.0, 1.0);
}
#endif
