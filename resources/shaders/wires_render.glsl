// Draws the wire tubes into the G-buffer: normal, zero specular and occlusion, and an
// albedo by uFogType:
//   0  a light grey-green that the shading pass turns black (its occlusion is 0);
//   1  pre-lit: the alley sky, fading in with the cube of the distance;
//   2  pre-lit: a blue haze fading in with the distance, with a faint glow over the silo
//      (x near -90, z below 0).
layout(location = 2) uniform int uFogType;

#ifdef VERTEX
layout(location = 0) in vec4 in_Position;
layout(location = 1) in vec4 in_Normal;
out vec3 frag_Position;
out vec3 frag_Normal;
out vec3 view_Position;

void main()
{
    gl_Position = u_WorldToClip * vec4(in_Position.xyz, 1.0);
    frag_Position = in_Position.xyz;
    frag_Normal = in_Normal.xyz;
    // The haze's distance: the clip position taken through the world-to-camera transform,
    // the measure the volcanic haze was tuned with. It is not the wire's distance from the
    // eye: it grows with the camera's distance from the world origin, so wires near the
    // eye keep a faint haze where the camera stands away from the silo.
    view_Position = (u_WorldToCamera * vec4(gl_Position.xyz, 1.0)).xyz;
}
#endif

#ifdef FRAGMENT
const int FOG_BLACK = 0;
const int FOG_SKY = 1;
const vec3 BLACK_WIRE_ALBEDO = vec3(0.7, 0.85, 0.79);
const vec3 SKY_SUN = vec3(0.5, 0.5, 0.0);
const float SKY_FOG_RATE = 0.4e-3;
const vec3 HAZE_COLOUR = vec3(0.5, 0.7, 1.0);
const float HAZE_RATE = 0.65e-4;
const float HAZE_POWER = 1.7;
const float SILO_GLOW = 0.03;
const float SILO_X = -90.0;

in vec3 frag_Position;
in vec3 frag_Normal;
in vec3 view_Position;
GBUFFER_OUTPUTS

vec3 skyFog(vec3 position)
{
    vec3 toWire = position - u_CameraPosition;
    float t = length(toWire);
    vec3 dir = t > 0.0 ? toWire / t : vec3(0.0, 0.0, -1.0);
    float fogmix = pow(t * SKY_FOG_RATE, 3.0);
    vec3 colour = min(vec3(1.0), alley_sky(vec3(0.0), dir, SKY_SUN));
    return colour * clamp(fogmix, 0.0, 1.0);
}

vec3 hazeFog(vec3 position)
{
    float t = length(view_Position);
    float fogmix = pow(t * HAZE_RATE, HAZE_POWER);
    if (position.z < 0.0) fogmix += SILO_GLOW * clamp(0.02 * (200.0 - abs(position.x - SILO_X)), 0.0, 1.0);
    return HAZE_COLOUR * clamp(fogmix, 0.0, 1.0);
}

void main()
{
    // Interpolated across a side the normal is shorter than 1, never zero.
    float normalLength = length(frag_Normal);
    vec3 n = normalLength > 0.0 ? frag_Normal / normalLength : vec3(0.0, 1.0, 0.0);
    out_Normal = 0.5 * n + 0.5;
    out_Specular = vec3(0.0);
    out_AO = 0.0;
    if (uFogType == FOG_BLACK)
    {
        out_Albedo = BLACK_WIRE_ALBEDO;
        out_RME = vec3(0.0);
        return;
    }
    out_Albedo = uFogType == FOG_SKY ? skyFog(frag_Position) : hazeFog(frag_Position);
    out_RME = vec3(0.0, 0.0, 1.0);
}
#endif
