// The volcanic silo: a block of rock 4000 units wide whose top lies at height 800, hollowed
// into a round chamber (radius 600, from -250 to 250) under a shaft that rises to the top,
// with a dome in the chamber floor, a side tunnel, a pipe across the shaft and two roof
// halves over the shaft that slide apart as uDoor grows (-1: shut). Marched in short steps
// that sample a haze lit through the shaft, and shaded here completely: a glossy dark
// surface in the sun, a dim bounce light below the rim, the haze toward pale blue. Written
// pre-lit (emission flag 1) with its own depth; rays that reach no surface see the sky.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
layout(location = 2) uniform float uDoor;
layout(binding = 0) uniform sampler2D iChannel0;  // the baked height texture; the field is built here
layout(binding = 1) uniform sampler2D texTiles;   // bound by the scene; the field needs no detail

TER_FRAG

// Short steps: each samples the haze, lit through the shaft. Shadow rays that climb above
// the rock's top (COMMON_SHADOW_CEILING, 800) are out in the sun. The haze's light is
// marched at every fourth sample (40 units apart at most) and interpolated between: it
// changes slowly along a ray and the haze is the mean of some hundred samples.
const StructureMarch MARCH = StructureMarch(50000.0, 150, 10.0, 0.1, COMMON_SHADOW_SOFT, 4);

// The structure.
const vec3 ROCK_HALF_SIZE = vec3(2000.0, 800.0, 2000.0);
const float CHAMBER_RADIUS = 600.0;
const float CHAMBER_HALF_HEIGHT = 250.0;
const float SHAFT_RADIUS = 300.0;
const float SHAFT_CENTRE = 1000.0;
const float SHAFT_HALF_HEIGHT = 800.0;
const float DOME_CENTRE = -1000.0;
const float DOME_RADIUS = 800.0;
const float DOOR_HEIGHT = 810.0;
const vec3 DOOR_HALF_SIZE = vec3(400.0, 16.0, 200.0);
const float DOOR_TRAVEL = 400.0;  // per unit of uDoor above -1
const float TUNNEL_OFFSET = 400.0;
const float TUNNEL_RADIUS = 250.0;
const float TUNNEL_HALF_LENGTH = 800.0;
const vec3 PIPE_POSITION = vec3(140.0, 400.0, 0.0);
const float PIPE_RADIUS = 20.0;
const float PIPE_HALF_LENGTH = 400.0;

// Shading.
const float ALBEDO = 0.1;
const float ROUGHNESS = 0.1;
const float MIN_DOT = 0.01;
const vec3 SUN = vec3(1.0, 1.0, 0.9) * 100.0;
const vec3 AMBIENT = vec3(0.06, 0.08, 0.10);
const float BOUNCE_FALL = 0.003;  // the bounce light fades out toward height 333
const vec3 HAZE_COLOUR = vec3(0.5, 0.7, 1.0);
const float HAZE_GAIN = 4.0;
const float HAZE_EXPONENT = 1.8;
const float OCCLUSION_LIFT = 5.0;
const float OCCLUSION_STEP = 15.0;
const float OCCLUSION_STEP_JITTER = 16.0;
const int OCCLUSION_SAMPLES = 15;

float fBuild(vec3 p)
{
    float s = fBoxCheap(p, ROCK_HALF_SIZE);
    float chamber = fCylinder(p, CHAMBER_RADIUS, CHAMBER_HALF_HEIGHT);
    float shaft = fCylinder(p - vec3(0.0, SHAFT_CENTRE, 0.0), SHAFT_RADIUS, SHAFT_HALF_HEIGHT);
    s = max(s, -min(chamber, shaft));
    s = min(s, fSphere(p - vec3(0.0, DOME_CENTRE, 0.0), DOME_RADIUS));

    // Two roof halves lying on the rim; at uDoor = -1 they meet over the shaft.
    vec3 q = p - vec3(0.0, DOOR_HEIGHT, 0.0);
    float g = abs((uDoor + 1.0) * DOOR_TRAVEL);
    float halfWidth = DOOR_HALF_SIZE.z;
    s = min(s, fBoxCheap(q + vec3(0.0, 0.0, halfWidth + g), DOOR_HALF_SIZE));
    s = min(s, fBoxCheap(q - vec3(0.0, 0.0, halfWidth + g), DOOR_HALF_SIZE));

    // A tunnel leaving the chamber toward -z, at the chamber's mid-height.
    vec3 r = p + vec3(0.0, 0.0, TUNNEL_OFFSET);
    pR(r.xz, PI / 2.0);
    pR(r.xy, PI / 2.0);
    s = max(s, -fCylinder(r, TUNNEL_RADIUS, TUNNEL_HALF_LENGTH));

    // A pipe across the shaft, along z.
    r = p - PIPE_POSITION;
    pR(r.yz, PI / 2.0);
    return min(s, fCylinder(r, PIPE_RADIUS, PIPE_HALF_LENGTH));
}

// No ground: the rock is the whole scene.
float geometry(vec3 p)
{
    return fBuild(p);
}

STRUCTURE_TERRAIN_STEPS

void main()
{
    vec3 ro = rayOrigin;
    vec3 rd = normalize(rayDirection);
    vec3 s = u_SunDirection;
    float fog;
    float t = common_structureMarch(ro, rd, MARCH, s, fog);

    vec3 colour = common_sky(ro, rd, s);
    vec3 N = vec3(0.0, 1.0, 0.0);
    float depth = 1.0;
    if (common_structureReached(ro, rd, t, MARCH)) {  // else the sky, also 1500 out in the open
        t = common_structureRefine(ro, rd, t);
        vec3 p = ro + t * rd;
        N = common_structureNormal(p);
        float F;
        vec3 direct = common_structureDirect(N, rd, s, vec3(ALBEDO), ROUGHNESS, SUN, MIN_DOT, F);
        // The soft shadow is not capped at 1: light that just clears an edge gives the pipe
        // and the shaft's rim their bright glints. A first sample closer than 0.01 to a
        // surface would make it negative and take light away: held at 0.
        float lit = max(0.0, common_structureShadow(p + 0.1 * N, s, 0.0, COMMON_SHADOW_SOFT));
        float ao = common_structureOcclusion(p + OCCLUSION_LIFT * N, N,
                                             OCCLUSION_STEP + OCCLUSION_STEP_JITTER * common_hash(p),
                                             OCCLUSION_SAMPLES);
        float occ = 0.05 + 0.2 * saturate(0.2 + 0.01 * ao);
        vec3 ambient = AMBIENT * occ * (1.0 - F);
        float bounce = pow(saturate(1.0 - BOUNCE_FALL * p.y), 4.0);
        vec3 indirect = ambient * ALBEDO * 2.0 * (1.0 + bounce);
        colour = indirect + lit * direct;
        float haze = saturate(pow(HAZE_GAIN * fog, HAZE_EXPONENT));
        colour = min(vec3(1.0), mix(colour, HAZE_COLOUR, haze));
        depth = common_windowDepth(p, u_WorldToClip);
    }
    common_writePreLit(colour, N, 0.95, depth);
}
#endif
