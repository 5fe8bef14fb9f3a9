// The reminder: one black, glossy pillar standing on a dark plane under a lamp that hangs
// above it. With no diffuse colour the lamp shows only as its sharp reflection: a pool of
// light on the ground in front of the pillar, cut by the pillar's shadow, with the pillar
// dark against it. The sky (dimmed) shows where the march gives up, veiled by the fog it
// collects on the way.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
const float FAR_LIMIT = 5000.0;
const int MARCH_STEPS = 150;
const float STEP_CAP = 100.0;
const float FOG_WEIGHT = 0.05;
const float SHADOW_REACH = 1e9;       // no reach limit: the ceiling ends open rays
const float SHADOW_CEILING = 800.0;   // below the lamp, above the pillar
const bool SHADOW_ENDS_IN_PENUMBRA = true;

const vec3 PILLAR_HALF_SIZE = vec3(120.0, 500.0, 120.0);
const float GROUND_DEPTH = 100.0;     // the ground is the plane y = -100
const vec3 LAMP_POSITION = vec3(0.0, 1000.0, 0.0);
const vec3 LAMP_COLOUR = vec3(1.0, 1.0, 0.9) * 100.0;
const float ROUGHNESS = 0.1;
const float DOT_FLOOR = 0.21;
const float SKY_DIMMING = 0.1;
const vec3 FOG_COLOUR = vec3(0.5, 0.7, 1.0);

vec3 sunDirection() { return u_SunDirection; }

float fGround(vec3 p) { return fPlane(p, vec3(0.0, 1.0, 0.0), GROUND_DEPTH); }

float fStructure(vec3 p) { return fBoxCheap(p, PILLAR_HALF_SIZE); }

#include "parts/structure_terrain.glsl"

// Albedo 0: the diffuse and ambient terms vanish and only the lamp's reflection is left.
// The light vector points from the surface to the lamp, so the shadow ray climbs toward
// it and the pillar shades the ground below.
vec3 shadeHit(vec3 p, vec3 N, vec3 rd, float t, int object, float fog)
{
    vec3 L = normalize(LAMP_POSITION - p);
    DirectLight light = directLight(N, L, -rd, vec3(0.0), ROUGHNESS, LAMP_COLOUR, DOT_FLOOR);
    float lit = saturate(shadow(p + 0.1 * N, L, 0.0));
    return lit * light.brdf * LAMP_COLOUR * light.NdotL;
}

vec3 shadeMiss(vec3 ro, vec3 rd, float fog)
{
    return mix(SKY_DIMMING * common_sky(ro, rd, u_SunDirection), FOG_COLOUR, saturate(pow(4.0 * fog, 1.8)));
}
#endif
