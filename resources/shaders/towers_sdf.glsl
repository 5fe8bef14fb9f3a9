// A block of high-rise towers on a grid of 5 x 5 lots 300 units apart. Each lot's tower
// takes its height, width and setback from a hash of the lot: a wide lower part and a
// narrower shaft above it, floors marked by recessed bands of dark glass, a mast on the
// tallest. Concrete grey, lit by the shading pass.
int materialID;

const float LOT_SIZE = 300.0;
const float FIRST_LOT = -2.0;
const float LAST_LOT = 2.0;
const float GROUND_Y = -480.0;           // the towers stand on this height
const float MIN_HEIGHT = 250.0;
const float HEIGHT_RANGE = 550.0;
const float MIN_HALF_WIDTH = 60.0;
const float HALF_WIDTH_RANGE = 50.0;     // so every tower keeps 40 units off its lot's edge
const float LOT_GAP = 0.5 * LOT_SIZE - MIN_HALF_WIDTH - HALF_WIDTH_RANGE;
const float BASE_SHARE = 0.35;           // the lower part's share of the height
const float FLOOR_HEIGHT = 14.0;
const float BAND_HALF_HEIGHT = 3.0;
const float BAND_DEPTH = 1.5;
const float MAST_FROM_HEIGHT = 650.0;
const float MAST_HALF_LENGTH = 60.0;
const float MAST_RADIUS = 3.0;
const int MATERIAL_CONCRETE = 1;
const int MATERIAL_GLASS = 2;
const int MATERIAL_MAST = 3;

float lotHash(vec2 lot, float salt)
{
    return common_hash12(lot * 7.31 + vec2(salt, 2.0 * salt));
}

// The tower of `lot`, p relative to the lot's centre on the ground plane of the block.
float fTower(vec3 p, vec2 lot)
{
    float height = MIN_HEIGHT + HEIGHT_RANGE * lotHash(lot, 1.0);
    float halfWidth = MIN_HALF_WIDTH + HALF_WIDTH_RANGE * lotHash(lot, 2.0);
    float shaftHalfWidth = halfWidth * (0.6 + 0.3 * lotHash(lot, 3.0));
    vec3 q = p - vec3(0.0, GROUND_Y, 0.0);
    float base = fBox(q - vec3(0.0, BASE_SHARE * height, 0.0), vec3(halfWidth, BASE_SHARE * height, halfWidth));
    float shaft = fBox(q - vec3(0.0, 0.5 * height, 0.0), vec3(shaftHalfWidth, 0.5 * height, shaftHalfWidth));
    float tower = min(base, shaft);

    // Window bands: the band rows, as deep as BAND_DEPTH behind the facade, are cut away.
    vec3 f = q;
    pMod1(f.y, FLOOR_HEIGHT);
    float bands = max(abs(f.y) - BAND_HALF_HEIGHT, -(tower + BAND_DEPTH));
    float carved = max(tower, -bands);
    materialID = -bands >= tower ? MATERIAL_GLASS : MATERIAL_CONCRETE;

    if (height > MAST_FROM_HEIGHT) {
        float mast = fCylinder(q - vec3(0.0, height + MAST_HALF_LENGTH, 0.0), MAST_RADIUS, MAST_HALF_LENGTH);
        if (mast < carved) materialID = MATERIAL_MAST;
        carved = min(carved, mast);
    }
    return carved;
}

// How far p may step before it could reach the tower of a neighbouring lot: the distance
// to the lot's edge toward that neighbour plus the gap every tower keeps off its edge.
float neighbourReach(float local, float lot)
{
    bool neighbourAhead = local > 0.0 ? lot < LAST_LOT : lot > FIRST_LOT;
    return neighbourAhead ? 0.5 * LOT_SIZE - abs(local) + LOT_GAP : 1e9;
}

float fScene(in vec3 p, in float lod)
{
    vec3 q = p;
    vec2 lot = vec2(pModInterval1(q.x, LOT_SIZE, FIRST_LOT, LAST_LOT), pModInterval1(q.z, LOT_SIZE, FIRST_LOT, LAST_LOT));
    float d = fTower(q, lot);
    return min(d, min(neighbourReach(q.x, lot.x), neighbourReach(q.z, lot.y)));
}

float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }

void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)
{
    if (materialID == MATERIAL_GLASS) {
        albedo = vec3(0.03, 0.04, 0.05);
        RME = vec3(0.1, 0.0, 0.0);
    } else if (materialID == MATERIAL_MAST) {
        albedo = vec3(0.6, 0.15, 0.1);
        RME = vec3(0.5, 0.3, 0.0);
    } else {
        albedo = vec3(0.35, 0.34, 0.32);
        RME = vec3(0.8, 0.0, 0.0);
    }
    specular = vec3(1.0);
}
