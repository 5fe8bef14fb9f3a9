// Forces of the point simulations. Each returns a force; a force source adds them up and
// divides by the point's mass.
//   fDrag(v, k)              -k v: damping against the velocity v.
//   fSpring(p1, p2, L, k)    Hooke's spring on p1 from its neighbour p2, resting at length L;
//                            two points on top of each other pull in no direction.
//   fGravity(m, g)           the weight of mass m; g is in units of 9.8.
// and the uniforms of the simulation step that a force source may read: uSize the point
// count, uDt the smoothed frame step, uWireT the show time.

layout(location = 50) uniform int uSize;
layout(location = 51) uniform float uDt;
layout(location = 52) uniform float uWireT;

vec3 fDrag(vec3 v, float k)
{
    return -k * v;
}

vec3 fSpring(vec3 p1, vec3 p2, float L, float k)
{
    vec3 d = p1 - p2;
    float stretch = length(d);
    return stretch > 0.0 ? -k * (stretch - L) * normalize(d) : vec3(0.0);
}

vec3 fGravity(float m, vec3 g)
{
    return g * 9.8 * m;
}
