// Depth of field, step 1: the circle of confusion in pixels from the radial distance.
// Info = (focus distance, largest circle, distance from the focus that gives one pixel).

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D depthTexture;
layout(location = 200) uniform vec3 Info;

layout(location = 0) out float out_Coc;

void main()
{
    float dist = texture(depthTexture, UV).r;
    out_Coc = clamp(abs(dist - Info.x) / Info.z, 0.0, Info.y);
}
#endif
