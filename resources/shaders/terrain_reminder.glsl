// The reminder: one black, glossy pillar standing on a dark plane under a lamp that hangs
// above it. With no diffuse colour the lamp shows only as its sharp reflection: a pool of
// light on the ground in front of the pillar, cut by the pillar's shadow, with the pillar
// dark against it. Where the march gives up the sky shows, dimmed, behind the fog the
// march collects on its way. Written pre-lit (emission flag 1) with its own depth.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D iChannel0;  // bound by the terrain pass; not read here
layout(binding = 1) uniform sampler2D texTiles;   // the tile texture the scene binds; not read here

TER_FRAG

const StructureMarch MARCH = StructureMarch(5000.0, 150, 100.0, 0.05, COMMON_SHADOW_SOFT, 1);

const vec3 PILLAR_HALF_SIZE = vec3(120.0, 500.0, 120.0);
const float GROUND_DEPTH = 100.0;  // the ground is the plane y = -100
const vec3 LAMP_POSITION = vec3(0.0, 1000.0, 0.0);
const vec3 LAMP_COLOUR = vec3(1.0, 1.0, 0.9) * 100.0;
const float ROUGHNESS = 0.1;
const float MIN_DOT = 0.21;
const float SKY_DIMMING = 0.1;
const vec3 FOG_COLOUR = vec3(0.5, 0.7, 1.0);

float geometry(vec3 p)
{
    return min(fPlane(p, vec3(0.0, 1.0, 0.0), GROUND_DEPTH), fBoxCheap(p, PILLAR_HALF_SIZE));
}

STRUCTURE_TERRAIN_STEPS

void main()
{
    vec3 ro = rayOrigin;
    vec3 rd = normalize(rayDirection);
    vec3 s = u_SunDirection;  // lights only the sky and the fog

    float fog;
    float t = common_structureMarch(ro, rd, MARCH, s, fog);
    vec3 colour = mix(SKY_DIMMING * common_sky(ro, rd, s), FOG_COLOUR, saturate(pow(4.0 * fog, 1.8)));
    vec3 N = vec3(0.0, 1.0, 0.0);
    float depth = 1.0;
    if (t <= MARCH.farLimit) {
        t = common_structureRefine(ro, rd, t);
        vec3 p = ro + t * rd;
        N = common_structureNormal(p);
        // The light vector points from the surface to the lamp, so the shadow ray climbs
        // toward it and the pillar shades the ground; its penumbra, clamped, is how much
        // of the lamp the point sees. With albedo 0 only the lamp's reflection is left.
        vec3 L = normalize(LAMP_POSITION - p);
        float lit = saturate(common_structureShadow(p + 0.1 * N, L, 0.0, COMMON_SHADOW_SOFT));
        float F;
        colour = lit * common_structureDirect(N, rd, L, vec3(0.0), ROUGHNESS, LAMP_COLOUR, MIN_DOT, F);
        depth = common_windowDepth(p, u_WorldToClip);
    }

    common_writePreLit(colour, N, 0.95, depth);
}
#endif
