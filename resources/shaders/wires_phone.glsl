// Wire force source: heavy, slack telephone lines swinging in a slow side wind. The
// springs soften along the point index, so neighbouring wires sag by different amounts.
// calcForce(p, left, right, restLeft, restRight, v, i) is the acceleration of point i.
vec3 calcForce(vec3 p, vec3 left, vec3 right, float restLeft, float restRight, vec3 v, int i)
{
    float springK = 100.0 - float(i % 600) * 0.16;
    const float DRAG_K = 0.8;
    const float MASS = 0.3;
    float t = uWireT * 0.12;
    vec3 wind = vec3(4.5, 0.0, 0.3) * sin(2.0 * 3.14 * t);
    vec3 force = fSpring(p, left, restLeft, springK) + fSpring(p, right, restRight, springK) + fDrag(v, DRAG_K)
               + fGravity(MASS, vec3(0.0, -1.0, 0.0)) + wind;
    return force / MASS;
}
