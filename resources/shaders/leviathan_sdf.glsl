// The leviathan: thirteen rings strung along x, 290 apart, each turning about the x axis
// with real time (so they keep turning while the show clock stands still), studded with
// thirty blocks round the rim and cut by four notches, between two end spheres. Material:
// white and pre-lit, a glowing silhouette.

const float LEVIATHAN_RING_SPACING = 290.0;
const float LEVIATHAN_TURN_RATE = 0.12;  // radians per second of real time
const float LEVIATHAN_RIM = 918.0;       // radius of the stud and notch centres
const float LEVIATHAN_END = 2010.0;      // x of the two end spheres

int materialID;

float fScene(in vec3 p, in float lod)
{
    materialID = 0;
    vec3 pp = p;
    pModInterval1(p.x, LEVIATHAN_RING_SPACING, -6.0, 6.0);
    pR(p.yz, LEVIATHAN_TURN_RATE * u_ScreenSize.w);

    float t = fOpDifferenceChamfer(fCylinder(p.yxz, 900.0, 90.0), fCylinder(p.yxz, 876.0, 100.0), 1.0);

    vec3 k = p;
    pModPolar(k.yz, 30.0);
    k.y = LEVIATHAN_RIM - abs(k.y);
    t = fOpUnionChamfer(t, fBox(k, vec3(50.0, 12.0, 50.0)), 30.0);

    k = p;
    pModPolar(k.yz, 4.0);
    k.y = LEVIATHAN_RIM - abs(k.y);
    t = fOpDifferenceChamfer(t, fBox(k, vec3(110.0, 80.0, 300.0)), 1.0);

    t = fOpUnionChamfer(t, fSphere(pp + vec3(LEVIATHAN_END, 0.0, 0.0), 100.0), 0.0);
    return fOpUnionChamfer(t, fSphere(pp - vec3(LEVIATHAN_END, 0.0, 0.0), 100.0), 0.0);
}

float fSceneCheap(in vec3 p, in float lod)
{
    return fScene(p, lod);
}

void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)
{
    albedo = vec3(1.0);
    specular = vec3(1.0);
    RME = vec3(1.0);
}
