// Wire force source: stiff wires hanging under gravity in a gently pulsing wind.
// calcForce(p, left, right, restLeft, restRight, v, i) is the acceleration of point i.
vec3 calcForce(vec3 p, vec3 left, vec3 right, float restLeft, float restRight, vec3 v, int i)
{
    const float SPRING_K = 400.0;
    const float DRAG_K = 0.08;
    const float MASS = 0.1;
    float t = uWireT * 3.68;
    vec3 wind = vec3(0.0, 0.1, 0.3) * (0.5 * sin(2.0 * 3.14 * t) + 0.5);
    vec3 force = fSpring(p, left, restLeft, SPRING_K) + fSpring(p, right, restRight, SPRING_K) + fDrag(v, DRAG_K)
               + fGravity(MASS, vec3(0.0, -1.0, 0.0)) + wind;
    return force / MASS;
}
