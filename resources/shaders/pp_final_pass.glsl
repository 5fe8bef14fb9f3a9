// Final composition: the depth-of-field image with a chromatic fringe toward the edges,
// the bloom levels tinted by the dirty lens, the flares modulated by the lens overlay, the
// streaks and (while no text is shown) the forward layer; then one of five colour grades,
// brightness, a 0.45 gamma and a faint noise dither.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

#define BLOOM_LEVELS 3

layout(binding = 1) uniform sampler2D bloomTexture[4];  // units 1..4; BLOOM_LEVELS are read
layout(binding = 5) uniform sampler2D lensOverlay;
layout(binding = 6) uniform sampler2D dofTexture;
layout(binding = 7) uniform sampler2D noiseTexture;
layout(binding = 9) uniform sampler2D lensFlareTexture;
layout(binding = 10) uniform sampler2D streakTexture;
layout(binding = 13) uniform sampler2D dirtyTex;
layout(binding = 14) uniform sampler2DMS uOverlayTex;  // the forward layer
layout(location = 200) uniform float u_ChromaticAbbScale;
layout(location = 201) uniform int uFontIndex;
layout(location = 202) uniform float u_Bright;
layout(location = 203) uniform int u_GradeId;

layout(location = 0) out vec4 out_Color;

const vec2 CENTRE = vec2(0.5);
const float GAMMA = 0.45;
const float DITHER = 2.0 / 255.0;

// The full-size images are read at this pixel's own texel where the read falls on its centre.
ivec2 Pixel()
{
    return ivec2(gl_FragCoord.xy);
}

// The dirty-lens texture with its channels pulled apart toward the centre.
vec3 DirtyLens(vec2 uv)
{
    vec2 d = CENTRE - uv;
    vec3 t0 = texelFetch(dirtyTex, Pixel(), 0).rgb;
    vec3 t1 = textureLod(dirtyTex, uv + 0.005 * d, 0.0).rgb;
    vec3 t2 = textureLod(dirtyTex, uv + 0.01 * d, 0.0).rgb;
    return 3.0 * vec3(0.66 * t0.r + 0.33 * t1.r, 0.33 * t1.g + 0.66 * t2.g, 0.66 * t2.b);
}

// The depth-of-field image with a fringe that grows linearly from the centre, in pixels of
// the 720-row picture.
vec3 ChromaticAberration(vec2 uv)
{
    vec2 delta = (CENTRE - uv) * u_ChromaticAbbScale / common_designScreenSize();
    vec3 t0 = texelFetch(dofTexture, Pixel(), 0).rgb;
    vec3 t1 = textureLod(dofTexture, uv + 0.77 * delta, 0.0).rgb;
    vec3 t2 = textureLod(dofTexture, uv + 1.33 * delta, 0.0).rgb;
    vec3 t3 = textureLod(dofTexture, uv + 2.16 * delta, 0.0).rgb;
    return vec3(0.64 * t0.r + 0.36 * t1.r, 0.36 * t1.g + 0.66 * t2.g, 0.66 * t2.b + 0.36 * t3.b);
}

// Grades 1..5; any other id leaves the colour as it is. A software rasteriser runs every
// branch even of a uniform switch, so the three grades that raise to a power share one pow.
vec3 Grade(vec3 cl, int id, vec2 uv)
{
    if (id < 1 || id > 5) return cl;
    if (id == 4) return mix(cl, vec3(length(cl)), 0.2);
    if (id <= 2) {
        cl.gb *= uv.y * 0.7;
    } else if (id == 3) {
        cl.rg *= mix(vec2(0.9), uv.y * vec2(0.6, 1.0), 0.5);
    } else {
        cl.gb *= 0.4 + uv.y * 0.8;
    }
    if (id <= 3) cl = pow(cl, vec3(id == 1 ? 1.1 : 1.2));
    return id == 1 ? cl : cl * 1.5;
}

void main()
{
    vec3 overlay = texelFetch(lensOverlay, Pixel(), 0).rgb;

    vec3 bloom = vec3(0.0);
    for (int i = 0; i < BLOOM_LEVELS; ++i) bloom += textureLod(bloomTexture[i], UV, 0.0).rgb;
    bloom = bloom / float(BLOOM_LEVELS) * (0.1 * DirtyLens(UV) + 0.9);

    vec3 ff = textureLod(lensFlareTexture, UV, 0.0).rgb;
    vec3 flares = mix(ff, overlay * ff * 2.0, 0.5) + textureLod(streakTexture, UV, 0.0).rgb;

    vec3 cl = ChromaticAberration(UV) + bloom + flares;

    if (uFontIndex == 0) {
        vec4 forward = texelFetch(uOverlayTex, ivec2(int(u_ScreenSize.x * UV.x), int(u_ScreenSize.y * UV.y)), 0);
        cl = mix(cl, forward.rgb, forward.a);
    }

    cl = Grade(cl, u_GradeId, UV);
    // A brightness below -1 would give the gamma a negative base: that reads as black.
    cl = pow(max(cl * (1.0 + u_Bright), 0.0), vec3(GAMMA));

    float h = common_hash(vec3(UV.x, UV.y, u_ScreenSize.w));
    vec2 offset = vec2(h, -u_ScreenSize.w * h);
    vec2 scale = vec2(textureSize(dofTexture, 0)) / vec2(textureSize(noiseTexture, 0));
    cl *= 1.0 + DITHER * textureLod(noiseTexture, UV * scale * 2.0 + offset, 0.0).r;

    out_Color = vec4(cl, 1.0);
}
#endif
