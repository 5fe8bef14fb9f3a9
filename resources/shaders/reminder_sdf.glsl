// The reminder as an object: the black pillar of the reminder scene (240 wide and deep,
// 1000 tall) standing on a low stepped plinth, its edges broken by a small chamfer.
// Black and glossy: only its reflections show once the shading pass lights it.
int materialID;

const vec3 PILLAR_HALF_SIZE = vec3(120.0, 500.0, 120.0);
const float EDGE_CHAMFER = 4.0;
const vec3 PLINTH_HALF_SIZE = vec3(260.0, 20.0, 260.0);
const float PLINTH_STEP = 60.0;  // each step of the plinth is this much narrower
const int MATERIAL_PILLAR = 1;
const int MATERIAL_PLINTH = 2;

// A box whose twelve edges are cut at 45 degrees by `chamfer`.
float fChamferedBox(vec3 p, vec3 halfSize, float chamfer)
{
    vec3 d = abs(p) - halfSize;
    float box = vmax(d);
    float edges = max(max(d.x + d.y, d.y + d.z), d.z + d.x) * SQRT_HALF + chamfer * SQRT_HALF;
    return max(box, edges);
}

float fScene(in vec3 p, in float lod)
{
    float pillar = fChamferedBox(p, PILLAR_HALF_SIZE, EDGE_CHAMFER);
    // Two steps under the pillar's foot, the lower one wider.
    vec3 q = p + vec3(0.0, PILLAR_HALF_SIZE.y + PLINTH_HALF_SIZE.y, 0.0);
    float plinth = fBox(q, PLINTH_HALF_SIZE - vec3(PLINTH_STEP, 0.0, PLINTH_STEP));
    q.y += 2.0 * PLINTH_HALF_SIZE.y;
    plinth = min(plinth, fBox(q, PLINTH_HALF_SIZE));
    materialID = pillar < plinth ? MATERIAL_PILLAR : MATERIAL_PLINTH;
    return fOpUnionChamfer(pillar, plinth, EDGE_CHAMFER);
}

float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }

void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)
{
    bool pillar = materialID == MATERIAL_PILLAR;
    albedo = pillar ? vec3(0.01) : vec3(0.12, 0.11, 0.1);
    specular = vec3(1.0);
    RME = vec3(pillar ? 0.1 : 0.7, 0.0, 0.0);
}
