// The monument: a tower block 1300 units tall with a slot cut into one side, standing on
// an endless plain. Every two seconds it sinks into the ground and springs back up, bowing
// as it goes. Coloured by its own surface normal, the plain dark and rippled; lit by one
// sun without ambient light, fading into a glowing sky with distance. Written pre-lit
// (emission flag 1) with its own depth; rays that reach no surface see the sky.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D iChannel0;  // declared for the terrain pass; unused
layout(binding = 1) uniform sampler2D texTiles;   // declared for the terrain pass; unused

TER_FRAG

// The pulse bends the field: short steps keep the march on it. Shadow rays are lit once
// they are COMMON_SHADOW_REACH (1000) away.
const StructureMarch MARCH = StructureMarch(10000.0, 150, 10.0, 0.0, COMMON_SHADOW_HARD_NEAR, 1);

// The structure.
const vec3 TOWER_CENTRE = vec3(0.0, 650.0, 0.0);
const vec3 TOWER_HALF_SIZE = vec3(200.0, 650.0, 200.0);
const vec3 SLOT_CENTRE = vec3(-400.0, 400.0, 0.0);
const vec3 SLOT_HALF_SIZE = vec3(400.0, 50.0, 400.0);
const float PULSE_RATE = 0.5;     // pulses per second of real time
const float PULSE_DROP = 3200.0;  // how far the pulse pulls the field down, at full weight
const float PULSE_WEIGHT_SPAN = 900.0;
const float PULSE_MIN_WEIGHT = 0.2;
const float PULSE_BOW = 80.0;

// Shading.
const vec3 SUN_DIRECTION = vec3(0.05, 0.5, 0.9);  // normalised where used
const vec3 SUN = vec3(1.0, 1.0, 0.9) * 10.0;
const float GROUND_ALBEDO = 0.1;
const float GROUND_ROUGHNESS = 0.8;
const float TOWER_ROUGHNESS = 0.5;
const float MIN_DOT = 0.01;
const float FOG_DENSITY = 0.3e-3;

float fGround(vec3 p)
{
    return p.y + 1.0;
}

float fBuild(vec3 p)
{
    vec3 q = p;
    float pulse = fract(PULSE_RATE * u_ScreenSize.w);
    q.y += PULSE_DROP * pulse * max(PULSE_MIN_WEIGHT, pow(saturate(abs(q.x) / PULSE_WEIGHT_SPAN), 5.0));
    q.y += PULSE_BOW * pulse * cos(0.004 * q.x - 1.0);
    return max(fBox(q - TOWER_CENTRE, TOWER_HALF_SIZE), -fBox(q - SLOT_CENTRE, SLOT_HALF_SIZE));
}

float geometry(vec3 p)
{
    return min(fGround(p), fBuild(p));
}

STRUCTURE_TERRAIN_STEPS

void main()
{
    vec3 ro = rayOrigin;
    vec3 rd = normalize(rayDirection);
    vec3 s = normalize(SUN_DIRECTION);
    float unusedFog;
    float t = common_structureMarch(ro, rd, MARCH, s, unusedFog);

    vec3 sky = alley_sky(ro, rd, s);
    vec3 colour = sky;
    vec3 N = vec3(0.0, 1.0, 0.0);
    float depth = 1.0;
    if (common_structureReached(ro, rd, t, MARCH)) {  // else the sky, also 1500 out in the open
        t = common_structureRefine(ro, rd, t);
        vec3 p = ro + t * rd;
        N = common_structureNormal(p);
        vec3 albedo;
        float roughness;
        if (fGround(p) < fBuild(p)) {
            // Ripples drifting across the plain.
            float n = common_fbm4(0.1 * p + vec3(0.0, 0.0, -0.7 * u_ScreenSize.z), 0.3 * u_ScreenSize.w);
            N.x += 0.4 * n;
            N.z -= 0.2 * sin(n);
            N = normalize(N);
            albedo = vec3(GROUND_ALBEDO);
            roughness = GROUND_ROUGHNESS;
        } else {
            albedo = N;
            roughness = TOWER_ROUGHNESS;
        }
        float F;
        vec3 direct = common_structureDirect(N, rd, s, albedo, roughness, SUN, MIN_DOT, F);
        float lit = saturate(common_structureShadow(p, s, 0.0, COMMON_SHADOW_HARD_NEAR));
        float fogAmount = saturate(pow(t * FOG_DENSITY, 3.0));
        colour = mix(lit * direct, min(vec3(1.0), sky), fogAmount);
        depth = common_windowDepth(p, u_WorldToClip);
    }
    common_writePreLit(colour, N, 0.95, depth);
}
#endif
