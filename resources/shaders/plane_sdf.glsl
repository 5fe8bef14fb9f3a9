// A small propeller-less aeroplane, nose toward +x: a round fuselage, straight wings and a
// tail fin with its stabiliser. Grey, lit by the shading pass.
int materialID;

float fScene(in vec3 p, in float lod)
{
    vec3 body = p.yxz;
    float d = fCapsule(body, 30.0, 220.0);
    d = min(d, fBox(p - vec3(20.0, 0.0, 0.0), vec3(60.0, 4.0, 280.0)));
    d = min(d, fBox(p + vec3(220.0, -45.0, 0.0), vec3(30.0, 45.0, 3.0)));
    d = min(d, fBox(p + vec3(225.0, -10.0, 0.0), vec3(25.0, 3.0, 90.0)));
    return d;
}

float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }

void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)
{
    albedo = vec3(0.45, 0.47, 0.5);
    specular = vec3(1.0);
    RME = vec3(0.4, 0.0, 0.0);
}
