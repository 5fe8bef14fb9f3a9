// A bomber: a capsule fuselage along x, two swept wings with their trailing edges cut
// away and a tail plane, drawn at ten times the size it is modelled at. Material: a dark,
// faintly red body, pre-lit (emission flag), so it reads as a silhouette against the sky.

const float BOMBER_MODEL_SCALE = 0.1;  // world units to model units

int materialID;

// Wing or tail plane: a thin box, minus a box turned by trimTurn that trims its edge.
float bomberPlane(vec3 w, vec3 centre, vec3 size, float trimTurn, vec3 trimCentre, vec3 trimSize)
{
    float b = fBox(w - centre, size);
    pR(w.xy, trimTurn);
    return max(b, -fBox(w - trimCentre, trimSize));
}

float fScene(in vec3 p, in float lod)
{
    materialID = 0;
    vec3 q = BOMBER_MODEL_SCALE * p;
    pR(q.xy, PI / 2.0);
    float t = fCapsule(q, 12.0, 90.0);

    vec3 w = q;
    pR(w.xz, PI / 2.0);
    w.x = abs(w.x);
    pR(w.xy, -0.3);
    t = min(t, bomberPlane(w, vec3(80.0, 20.0, 0.0), vec3(100.0, 15.0, 2.0), 0.07, vec3(82.0, -8.0, 0.0),
                           vec3(200.0, 15.0, 42.0)));

    vec3 v = q;
    pR(v.xz, PI / 2.0);
    v.x = abs(v.x);
    t = min(t, bomberPlane(v, vec3(0.0, -80.0, 0.0), vec3(55.0, 20.0, 2.0), -0.5, vec3(80.0, -30.0, 0.0),
                           vec3(200.0, 25.0, 42.0)));
    return t / BOMBER_MODEL_SCALE;
}

float fSceneCheap(in vec3 p, in float lod)
{
    return fScene(p, lod);
}

void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)
{
    albedo = vec3(1.0, 0.8, 0.8) * 0.08;
    specular = vec3(1.0);
    RME = vec3(1.0);
}
