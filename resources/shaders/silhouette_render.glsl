// Walking animal billboards: the full-screen quad stood on the terrain's height function,
// tilted along the ground normal, squashed into the vertical plane through the plane
// origin, and masked by a blend of two walk-cycle frames. The colour is the sky seen
// through the distance fog, so far animals fade into the haze and near ones stay dark.
//
// Needs "common_uniforms.glsl", "common_noise.glsl", "common_functions.glsl" and a height
// source before it: one that defines SPECIAL_TERRAIN and
// fTerrain(p, normal, quality, rawHeight) (the vertical distance from p down to the
// ground), or one that provides terrain(xz) (the ground height) and tnormal(xz).

const float GROUND_SINK = 25.0;      // the quad's centre sits this far below scale above ground
const float SWAY = 50.0;             // +- units along the walking direction
const float SWAY_RATE = 0.5;         // radians per second of show time
const float TILT = 0.13;             // radians: the animals lean into the slope
const float FOG_EXPONENT = 1.695;
const float FOG_SCALE = 1.0e-8;

layout(location = 2) uniform vec4 uPlaneOriginAndScale;  // plane origin, half size
layout(location = 3) uniform vec4 uDirAndStep;           // walking direction, spacing
layout(location = 4) uniform float uIndex;
layout(location = 5) uniform float AnimationMix;          // 0 this frame .. 1 the next
layout(binding = 10) uniform sampler2D AnimationTex[2];   // this frame, the next

#ifdef VERTEX
layout(location = 0) in vec3 in_Position;
out vec2 spriteUV;
out vec3 worldPosition;

void main()
{
    float scale = uPlaneOriginAndScale.w;
    vec3 origin = uPlaneOriginAndScale.xyz;
    vec3 dir = normalize(uDirAndStep.xyz);
    float along = uDirAndStep.w * uIndex + SWAY * sin(uIndex + SWAY_RATE * u_ScreenSize.z);
    vec3 planeNormal = cross(dir, vec3(0.0, 1.0, 0.0));
    vec3 p = origin + dir * along;

#ifdef SPECIAL_TERRAIN
    vec3 n;
    float rawHeight;
    float h = -fTerrain(p, n, 1.0, rawHeight) + scale;
#else
    float h = terrain(p.xz) + scale;
    vec3 n = tnormal(p.xz);
#endif
    p.y = h - GROUND_SINK;

    // Up along the ground normal, across along the walking direction.
    vec3 xd = n;
    vec3 yd = cross(planeNormal, xd);
    vec3 zd = cross(n, yd);
    vec3 v = in_Position;
    // The quad leans by the tilt but the sprite does not: its texture follows the tilted
    // corner, so the animal stands along the ground normal, and the corners reach up to
    // three texels past the sprite's edges, where the texture repeats the opposite margin.
    v.xy = cos(TILT) * v.xy + sin(TILT) * vec2(v.y, -v.x);
    spriteUV = v.yx * 0.5 + 0.5;
    p += (xd * v.x + yd * v.y + zd * v.z) * scale;
    p -= dot(p - origin, planeNormal) * planeNormal;

    gl_Position = u_WorldToClip * vec4(p, 1.0);
    worldPosition = p;
}
#endif

#ifdef FRAGMENT
in vec2 spriteUV;
in vec3 worldPosition;
layout(location = 0) out vec4 out_Albedo;

void main()
{
    // The whole quad writes its depth; only the animal has alpha, which is all the final
    // pass lays over the picture.
    float mask = mix(texture(AnimationTex[1], spriteUV).r, texture(AnimationTex[0], spriteUV).r, 1.0 - AnimationMix);
    vec3 toPoint = worldPosition - u_CameraPosition;
    float t = length(toPoint);
    float fog = clamp(pow(t, FOG_EXPONENT) * FOG_SCALE, 0.0, 1.0);
    vec3 colour = common_sky(u_CameraPosition, toPoint / t, u_SunDirection) * fog;
    out_Albedo = vec4(colour, mask);
}
#endif
