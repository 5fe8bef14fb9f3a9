// Copies a texture onto the bound target.

#ifdef VERTEX
PP_VERT
#endif

#ifdef FRAGMENT
in vec2 UV;

layout(binding = 0) uniform sampler2D texIn;

layout(location = 0) out vec4 out_Color;

void main()
{
    out_Color = texture(texIn, UV);
}
#endif
