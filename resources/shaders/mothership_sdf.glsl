// The fractal ship: a hull and two engine pods carved out of a Mandelbox, a round nose, and
// a ring of ten Mandelbox vanes turning slowly at the stern. The shape is modelled in
// unit space (about seven units long along x, the nose toward -x) and blown up by uScale;
// it turns with its box because the field undoes uSDFRot itself. Drawn with the ship
// render source, which calls getMaterial2.
//
//   mandelboxDistance(z)    distance estimate of the Mandelbox (scale -2.8, eight folds),
//                           its fold offset breathing slowly with the show time.
//   fScene(p, lod)          the ship's distance at p (relative to the object origin).
//   fSceneCheap(p, lod)     the same field.
//   getMaterial2(pos, ao, albedo, specular, RME)  red where open, deep blue in the creases.
layout(location = 100) uniform vec3 uSDFRot;
layout(location = 666) uniform float uScale;

int materialID;

const int MANDELBOX_FOLDS = 8;
const float MANDELBOX_SCALE = -2.8;
const float MIN_RADIUS2 = 0.1;    // inside this the sphere fold scales by a constant
const float FIXED_RADIUS2 = 1.9;  // the sphere fold inverts up to this radius
const float BREATH_RATE = 0.1;    // per second of show time
const float BREATH_DEPTH = 0.2;
const vec3 SHIP_CENTRE = vec3(0.8, 0.4, 0.0);  // unit-space point at the object origin
const float RING_TURN_RATE = 0.02;              // radians per second of show time

float mandelboxDistance(vec3 z)
{
    vec3 offset = z + sin(BREATH_RATE * u_ScreenSize.z) * BREATH_DEPTH * length(z);
    float dr = 1.0;
    for (int i = 0; i < MANDELBOX_FOLDS; ++i) {
        z = clamp(z, -1.0, 1.0) * 2.0 - z;
        // The sphere fold as one factor: FIXED_RADIUS2 / MIN_RADIUS2 inside the small
        // sphere, FIXED_RADIUS2 / r2 up to the fixed radius, 1 beyond it.
        float fold = clamp(FIXED_RADIUS2 / dot(z, z), 1.0, FIXED_RADIUS2 / MIN_RADIUS2);
        z *= fold;
        dr *= fold;
        z = MANDELBOX_SCALE * z + offset;
        dr = abs(MANDELBOX_SCALE) * dr + 1.0;
    }
    return length(z) / abs(dr);
}

// The ship in unit space.
float shipField(vec3 p)
{
    // Undo the box's turn Rx * Ry * Rz: back about x, then y, then z. pR(v, a) turns v by
    // -a in its plane, and the box's z turn runs the other way round, hence the signs.
    pR(p.yz, uSDFRot.x);
    pR(p.xz, -uSDFRot.y);
    pR(p.xy, -uSDFRot.z);
    p = p / uScale + SHIP_CENTRE;
    vec3 pp = p;

    // Hull: the Mandelbox, stretched along x, cut to a box.
    float mids = max(mandelboxDistance(pp * vec3(0.5, 1.0, 1.0) + vec3(0.0, 0.1, 0.0)),
                     fBox(p + vec3(-0.45, 0.0, 0.0), vec3(1.6, 0.7, 1.52)));

    // Engines: a capsule blended toward a cone, carved by a second, flipped Mandelbox, with
    // a cone-shaped front stepped onto it.
    float longs = mix(fCapsule((p + vec3(1.5, 0.3, 0.0)).yxz, 0.5, 6.0),
                      fCone(-(vec3(1.0, 1.5, 1.0) * p + vec3(0.6, 0.3, 0.0)).yxz, 1.2, 6.0), 0.6);
    float things = max(longs, mandelboxDistance(vec3(p.x, 0.67 - p.y, p.z) + vec3(2.0, 0.0, 0.0)));
    float fronts = max(fCone(-(p + vec3(2.0, 0.25, 0.0)).yxz, 0.6, 3.0), things);
    things = fOpUnionStairs(things, fronts, 0.1, 6.0);

    float bodys = fOpUnionStairs(mids, things, 0.2, 4.0);
    bodys = min(bodys, fSphere(p + vec3(2.0, 0.1, 0.0), 0.5));  // the nose

    // The rear ring: ten vanes around the x axis, turning with the show time, held inside
    // a capsule that narrows toward the stern.
    pR(pp.yz, RING_TURN_RATE * u_ScreenSize.z);
    pModPolar(pp.yz, 10.0);
    float ring = min(mandelboxDistance(pp + vec3(-3.5, 0.0, 0.0)),
                     fBox(pp + vec3(-3.6, -0.7, 0.0), vec3(0.7, 0.01, 0.01)));
    ring = max(ring, fCapsule((p + vec3(-3.0, 0.0, 0.0)).yxz, 0.8 - 0.001 * pp.x * pp.x * pp.x, 1.25));

    bodys = fOpUnionStairs(ring, bodys, 0.1, 4.0);
    return bodys * uScale;
}

float fScene(in vec3 p, in float lod)
{
    return shipField(0.5 * p);
}

float fSceneCheap(in vec3 p, in float lod)
{
    return fScene(p, lod);
}

// ao (1 = open) runs the colour from deep blue in the creases to red on open surfaces.
void getMaterial2(vec3 pos, float ao, out vec3 albedo, out vec3 specular, out vec3 RME)
{
    albedo = vec3(ao, 0.2 * ao, 0.3 * (1.0 - ao));
    specular = vec3(1.0);
    RME = vec3(max(0.1, 0.8 - 0.1 * ao), 0.0, 0.0);
}
