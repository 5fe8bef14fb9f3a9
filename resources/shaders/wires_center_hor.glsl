// Wire force source: wires pushed away from their wire's centre by a field that swells and
// ebbs with time, the same at every height. Reads the centres at binding 4.
// calcForce(p, left, right, restLeft, restRight, v, i) is the acceleration of point i.
layout(std430, binding = 4) readonly buffer Centres { vec4 centers[]; };

vec3 calcForce(vec3 p, vec3 left, vec3 right, float restLeft, float restRight, vec3 v, int i)
{
    const float SPRING_K = 100.0;
    const float DRAG_K = 0.08;
    const float MASS = 0.1;
    float t = uWireT * 3.68;
    vec3 away = p - centers[i].xyz;
    vec3 d = dot(away, away) > 0.0 ? normalize(away) : vec3(0.0);
    vec3 g = (15.0 + pow(0.5 * sin(t) + 0.5, 4.0) * 5.0) * d;
    vec3 force = fSpring(p, left, restLeft, SPRING_K) + fSpring(p, right, restRight, SPRING_K) + fDrag(v, DRAG_K)
               + fGravity(MASS, g);
    return force / MASS;
}
