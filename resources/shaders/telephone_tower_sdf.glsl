// A wooden telephone pole: a tall post with two cross-arms, each carrying four insulators.
int materialID;

float fScene(in vec3 p, in float lod)
{
    float d = fCylinder(p, 8.0, 300.0);
    vec3 q = p - vec3(0.0, 240.0, 0.0);
    float arm = pModInterval1(q.y, 50.0, 0.0, 1.0);
    d = min(d, fBox(q, vec3(90.0 - 15.0 * arm, 5.0, 5.0)));
    q.x -= 20.0;
    pModInterval1(q.x, 40.0, -2.0, 1.0);  // insulators at x = -60, -20, 20, 60
    return min(d, fCylinder(q - vec3(0.0, 12.0, 0.0), 3.0, 8.0));
}

float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }

void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)
{
    albedo = vec3(0.3, 0.2, 0.12);
    specular = vec3(1.0);
    RME = vec3(0.8, 0.0, 0.0);
}
