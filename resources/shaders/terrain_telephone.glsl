// The telephone alley of the bomber scene: rows of slanted slabs along +z on either side of
// a narrow street, notice boards on poles, a fence of rails and posts high above the
// street, and repeated rear walls behind. The structures stand as near-black silhouettes
// in a glowing fog; the ground catches the low sun with a rippling sheen. `u_Choco` sways
// the structures and bobs the slabs; from 1 on, the rear walls and the fence go and the
// rest melts into noise. Written pre-lit (emission flag 1) with its own depth.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D iChannel0;  // bound by the terrain pass; not read here
layout(binding = 1) uniform sampler2D texTiles;   // bound by the terrain pass; not read here

TER_FRAG

const int OBJECT_GROUND = 0;
const int OBJECT_STRUCTURE = 1;

const vec3 SUN_DIRECTION = vec3(0.05, 0.5, 0.9);  // normalised where used
const StructureMarch MARCH = StructureMarch(10000.0, 80, 1e9, 0.0, COMMON_SHADOW_HARD, 1);

// Structures.
const float REAR_WALL_PERIOD = 200.0;
const float REAR_WALL_SPACING = 800.0;
const float SLAB_PERIOD = 3000.0;
const float SLAB_ROW_STEP = 800.0;
const float BOARD_PERIOD = 2500.0;
const float FENCE_PERIOD = 4800.0;
const float POST_SPACING = 20.0;
const float MELT_DEPTH = 50.0;

// Shading.
const vec3 SUN_COLOUR = vec3(1.0, 1.0, 0.9) * 10.0;
const float GROUND_ALBEDO = 0.1;
const float STRUCTURE_ALBEDO = 0.5;
const float STRUCTURE_LIGHT = 0.007;
const float MIN_DOT = 0.01;
const float FOG_DENSITY = 0.3e-3;

float showTime() { return u_ScreenSize.z; }
float realTime() { return u_ScreenSize.w; }

// One row u (0..2) of slabs: a tall slab right of the street with its top cut on a slant
// and a taller one left of it cut the other way, both leaning a little.
float slabRow(vec3 p, float u)
{
    vec3 q = p;
    float j = pModSingle1(q.z, SLAB_PERIOD);
    q.z -= SLAB_ROW_STEP * u;
    float i = j + u;
    float h = 400.0 + 400.0 * sin(2.0 * i);
    pR(q.xy, 0.03 + 0.02 * sin(99.0 * i));
    q.y += 25.0 * u_Choco * sin(2.0 * u + 0.25 * realTime());
    float b1 = fBox(q + vec3(-380.0 + 200.0 * sin(3.0 * i), -h / 2.0, 0.0), vec3(200.0, h, 400.0 + 300.0 * sin(i)));
    b1 = max(b1, -fPlane(q, vec3(0.5, -0.8, 0.0), h - 30.0 + 50.0 * sin(j + 4.0)));
    vec3 r = q;
    pR(r.xy, -0.03 + 0.02 * sin(99.0 * i));
    float h2 = 600.0 + 150.0 * sin(3.0 * i);
    float b2 = fBox(r + vec3(340.0 - 50.0 * sin(45.0 * i), -h2 / 2.0, 0.0), vec3(200.0, h2, 400.0 + 200.0 * sin(j)));
    b2 = max(b2, -fPlane(q, vec3(-0.5, -0.8, 0.0), h2));
    return min(b1, b2);
}

// Board u (0 right, 1 mirrored left) tilted over the street; the right one has its pole
// and a slat.
float board(vec3 p, float u)
{
    vec3 q = p + vec3(0.0, -250.0, -200.0 - 1200.0 * u);
    float j = pModSingle1(q.z, BOARD_PERIOD);
    if (u > 0.5) q.x = -q.x;
    q.x -= 175.0;
    pR(q.xy, 0.3);
    q.y += 50.0 * sin(j + u);
    float s = fBox(q, vec3(70.0, 1.0, 100.0));
    pR(q.xy, -0.1);
    if (u < 0.5) {
        s = min(s, fBox(q + vec3(50.0, 129.0, 0.5), vec3(0.2, 125.0, 0.2)));
        q.x += 73.5;
        q.y += 9.3;
        pR(q.xy, 0.5);
        s = min(s, fBox(q, vec3(5.0, 1.0, 100.0)));
    }
    return s;
}

float fence(vec3 p)
{
    vec3 q = p;
    pModSingle1(q.z, FENCE_PERIOD);
    float s = min(fBox(q + vec3(0.0, -810.0, -50.0), vec3(1500.0, 5.0, 50.0)),
                  fBox(q + vec3(0.0, -850.0, 0.0), vec3(1500.0, 5.0, 2.0)));
    pModMirror1(q.x, POST_SPACING);
    return min(s, fBox(q + vec3(0.0, -830.0, 0.0), vec3(1.0, 20.0, 1.0)));
}

float rearWalls(vec3 p)
{
    vec3 q = p + vec3(400.0, 0.0, 0.0);
    float k = pModSingle1(q.z, REAR_WALL_PERIOD);
    pModMirror1(q.x, REAR_WALL_SPACING);
    return fBox(q + vec3(3.0 * cos(8.0 * k), 10.0 * sin(k * k), 0.0), vec3(150.0, 800.0, 100.0));
}

float fBuild(vec3 p)
{
    p.y += u_Choco * saturate(0.00025 * p.y) * sin(0.008 * p.x + 0.3 * showTime()) * 100.0;
    float s = 1e9;
    if (u_Choco <= 1.0) s = min(s, rearWalls(p));
    for (int u = 0; u < 3; ++u) s = min(s, slabRow(p, float(u)));
    for (int u = 0; u < 2; ++u) s = min(s, board(p, float(u)));
    if (u_Choco <= 1.0) s = min(s, fence(p));
    if (u_Choco >= 1.0) s -= MELT_DEPTH * common_fbm4(0.03 * p, 0.5 * realTime()) - 10.0;
    return s;
}

float ground(vec3 p) { return p.y + 1.0; }

float geometry(vec3 p) { return min(ground(p), fBuild(p)); }

int objectAt(vec3 p) { return ground(p) < fBuild(p) ? OBJECT_GROUND : OBJECT_STRUCTURE; }

STRUCTURE_TERRAIN_STEPS

void main()
{
    vec3 ro = rayOrigin;
    vec3 rd = normalize(rayDirection);
    vec3 L = normalize(SUN_DIRECTION);
    vec3 sky = alley_sky(ro, rd, L);

    float unusedFog;
    float t = common_structureMarch(ro, rd, MARCH, L, unusedFog);
    vec3 colour = sky;
    vec3 N = vec3(0.0, 1.0, 0.0);
    float depth = 1.0;
    if (t <= MARCH.farLimit) {
        t = common_structureRefine(ro, rd, t);
        vec3 p = ro + t * rd;
        N = common_structureNormal(p);
        float albedo;
        float roughness;
        float lit;
        if (objectAt(p) == OBJECT_GROUND) {
            albedo = GROUND_ALBEDO;
            lit = common_structureShadow(p, L, 0.0, COMMON_SHADOW_HARD);
            roughness = saturate(sin(0.009 * p.x + 0.9));
            float n = common_fbm4(0.1 * p + vec3(0.0, 0.0, -0.7 * showTime()), 0.3 * realTime());
            N.x += n;
            N.z -= 0.5 * sin(n);
            N = normalize(N);
        } else {
            albedo = STRUCTURE_ALBEDO;
            roughness = u_Choco >= 1.0 ? 0.1 : 0.5;
            lit = STRUCTURE_LIGHT;
        }
        float F;
        vec3 direct = common_structureDirect(N, rd, L, vec3(albedo), roughness, SUN_COLOUR, MIN_DOT, F);
        float fog = saturate(pow(t * FOG_DENSITY, 3.0));
        colour = mix(lit * direct, min(vec3(1.0), sky), fog);
        depth = common_windowDepth(p, u_WorldToClip);
    }

    common_writePreLit(colour, N, 0.95, depth);
}
#endif
