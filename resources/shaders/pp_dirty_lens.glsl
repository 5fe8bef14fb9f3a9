// Point sprites of the lens textures: each point (x, y in clip space, z its size in pixels
// of the 720-row picture, PointScale render pixels each) draws one sprite texture, chosen
// by its vertex index among NumDirtyTextures.

#ifdef VERTEX
layout(location = 0) in vec3 in_QuadCoord;
layout(location = 11) uniform float PointScale;
flat out int spriteIndex;

void main()
{
    gl_Position = vec4(in_QuadCoord.xy, 0.0, 1.0);
    gl_PointSize = in_QuadCoord.z * PointScale;
    spriteIndex = gl_VertexID;
}
#endif

#ifdef FRAGMENT
flat in int spriteIndex;

layout(location = 10) uniform int NumDirtyTextures;
layout(binding = 5) uniform sampler2D dirtTexture[5];

layout(location = 0) out vec4 out_Color;

void main()
{
    // The array is indexed only by the loop counter: sampler indices must be uniform.
    int chosen = spriteIndex % NumDirtyTextures;
    out_Color = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        if (i == chosen) out_Color = texture(dirtTexture[i], gl_PointCoord);
    }
}
#endif
