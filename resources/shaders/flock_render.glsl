// The flock as points in the G-buffer: each a pixel or so, flickering in size, coloured by
// the sky behind it in proportion to its distance fog, with material 0 so the shading pass
// lights it like any surface.
//
// Needs "common_uniforms.glsl" and "common_functions.glsl" before it.

const float FOG_EXPONENT = 1.69;
const float FOG_SCALE = 1.0e-8;

#ifdef VERTEX
layout(location = 0) in vec4 in_Position;
out vec3 worldPosition;

void main()
{
    float id = float(gl_VertexID);
    gl_PointSize = u_DesignPixel * (1.0 + 0.3 * sin(u_ScreenSize.w * (12.0 + sin(id)) + id));
    gl_Position = u_WorldToClip * vec4(in_Position.xyz, 1.0);
    worldPosition = in_Position.xyz;
}
#endif

#ifdef FRAGMENT
in vec3 worldPosition;

GBUFFER_OUTPUTS

void main()
{
    vec3 toPoint = worldPosition - u_CameraPosition;
    float t = length(toPoint);
    vec3 rd = toPoint / t;
    float fogmix = clamp(pow(t, FOG_EXPONENT) * FOG_SCALE, 0.0, 1.0);
    out_Albedo = common_sky(u_CameraPosition, rd, u_SunDirection) * fogmix;
    out_Specular = vec3(0.0);
    out_Normal = vec3(0.0);
    out_RME = vec3(0.0);
    out_AO = 1.0;
}
#endif
