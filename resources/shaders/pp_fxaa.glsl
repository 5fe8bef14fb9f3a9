// FXAA into the letterbox band of the picture, then the text overlay: the text target has
// twice the picture's resolution and is averaged 2 x 2 onto each pixel. The band shows the
// rows of the final image that lie inside it (cropped, not scaled). The picture's
// bottom-left corner lies at uPictureOrigin of the framebuffer drawn into.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D colorTexture;
layout(binding = 2) uniform sampler2D uOverlayTex;  // the text target
layout(location = 201) uniform int uFontIndex;
layout(location = 204) uniform vec2 uPictureOrigin;

layout(location = 0) out vec4 out_Color;

const vec3 LUMA = vec3(0.299, 0.587, 0.114);
const float REDUCE_MUL = 1.0 / 8.0;
const float REDUCE_MIN = 1.0 / 128.0;
const float SPAN_MAX = 8.0;

// The image at the texel under window pixel p (clamped to the edge, as the sampler would).
vec3 Texel(ivec2 p)
{
    return texelFetch(colorTexture, clamp(p, ivec2(0), textureSize(colorTexture, 0) - 1), 0).rgb;
}

vec3 Fxaa(vec2 f, vec2 v)
{
    // The centre and its diagonal neighbours lie on texel centres: read them directly.
    ivec2 pixel = ivec2(f);
    vec3 rgbM = Texel(pixel);
    vec3 rgbNW = Texel(pixel + ivec2(-1, -1));
    vec3 rgbNE = Texel(pixel + ivec2(1, -1));
    vec3 rgbSW = Texel(pixel + ivec2(-1, 1));
    vec3 rgbSE = Texel(pixel + ivec2(1, 1));
    float lumaM = dot(rgbM, LUMA);
    float lumaNW = dot(rgbNW, LUMA);
    float lumaNE = dot(rgbNE, LUMA);
    float lumaSW = dot(rgbSW, LUMA);
    float lumaSE = dot(rgbSE, LUMA);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * REDUCE_MUL, REDUCE_MIN);
    float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpDirMin, -SPAN_MAX, SPAN_MAX) * v;

    vec2 uv = f * v;
    vec3 rgbA = 0.5 * (textureLod(colorTexture, uv + dir * (1.0 / 3.0 - 0.5), 0.0).rgb +
                       textureLod(colorTexture, uv + dir * (2.0 / 3.0 - 0.5), 0.0).rgb);
    vec3 rgbB = 0.5 * rgbA + 0.25 * (textureLod(colorTexture, uv - 0.5 * dir, 0.0).rgb +
                                     textureLod(colorTexture, uv + 0.5 * dir, 0.0).rgb);
    float lumaB = dot(rgbB, LUMA);
    return (lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB;
}

void main()
{
    vec2 f = gl_FragCoord.xy - uPictureOrigin;
    vec3 result = Fxaa(f, 1.0 / vec2(textureSize(colorTexture, 0)));

    if (uFontIndex != 0) {
        ivec2 base = 2 * ivec2(f);
        vec4 text = 0.25 * (texelFetch(uOverlayTex, base, 0) + texelFetch(uOverlayTex, base + ivec2(1, 0), 0) +
                            texelFetch(uOverlayTex, base + ivec2(0, 1), 0) + texelFetch(uOverlayTex, base + ivec2(1, 1), 0));
        result = mix(result, text.rgb, text.a);
    }
    out_Color = vec4(result, 1.0);
}
#endif
