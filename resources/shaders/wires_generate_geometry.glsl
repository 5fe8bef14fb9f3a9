// Turns every wire segment into a three-sided tube of radius Radius around it. The point
// at index i (not the last of its wire) writes 18 vertices from vertex slot 18 i: for each
// side two triangles (P1, P2, P3) and (P1, P3, P4), each vertex a position vec4 and an
// outward normal vec4. The last point of a wire writes nothing; its slots stay zero.
// Positions of a group and the one after it are shared so each is read once.
layout(local_size_x = 512) in;

struct TubeVertex
{
    vec4 position;
    vec4 normal;
};

layout(std430, binding = 0) readonly buffer Positions { vec4 positions[]; };
layout(std430, binding = 1) readonly buffer Types { int types[]; };
layout(std430, binding = 2) writeonly buffer Geometry { TubeVertex vertices[]; };

layout(location = 0) uniform float Radius;
layout(location = 50) uniform int Size;

const float TUBE_PI = 3.14159265359;
const int SIDES = 3;
const uint VERTICES_PER_POINT = 18u;
const uint VERTICES_PER_SIDE = 6u;
const int LAST_POINT = 1;

shared vec3 points[gl_WorkGroupSize.x + 1u];

// A unit vector across the unit direction d. Across d and (1, 1, 1) as a rule; that cross
// product vanishes when d is parallel to (1, 1, 1), and then (0, 0, 1) is across d.
vec3 across(vec3 d)
{
    vec3 n = cross(d, vec3(1.0));
    if (dot(n, n) < 1e-8) n = cross(d, vec3(0.0, 0.0, 1.0));
    return normalize(n);
}

// Direction of side corner `side` around the tube: b at angle 0, n at a quarter turn.
vec3 corner(vec3 b, vec3 n, int side)
{
    float angle = 2.0 * TUBE_PI * float(side) / float(SIDES);
    return b * cos(angle) + n * sin(angle);
}

void writeVertex(uint slot, vec3 position, vec3 normal)
{
    vertices[slot] = TubeVertex(vec4(position, 1.0), vec4(normal, 0.0));
}

void main()
{
    uint k = gl_LocalInvocationID.x;
    int i = int(gl_GlobalInvocationID.x);
    if (i < Size) points[k] = positions[i].xyz;
    if (k == gl_WorkGroupSize.x - 1u && i + 1 < Size) points[k + 1u] = positions[i + 1].xyz;
    memoryBarrierShared();
    barrier();
    if (i >= Size || types[i] == LAST_POINT) return;
    uint first = uint(i) * VERTICES_PER_POINT;
    if (first + VERTICES_PER_POINT > uint(vertices.length())) return;

    vec3 p2 = points[k];
    vec3 p3 = points[k + 1u];
    vec3 axis = p3 - p2;
    // A segment of zero length (a wire shorter than nothing) still gets a frame.
    vec3 d = dot(axis, axis) > 0.0 ? normalize(axis) : vec3(0.0, 1.0, 0.0);
    vec3 n = across(d);
    vec3 b = normalize(cross(n, d));
    for (int side = 0; side < SIDES; ++side)
    {
        vec3 c0 = corner(b, n, side);
        vec3 c1 = corner(b, n, side + 1);
        vec3 P1 = p2 + Radius * c0;
        vec3 P2 = p3 + Radius * c0;
        vec3 P3 = p3 + Radius * c1;
        vec3 P4 = p2 + Radius * c1;
        uint slot = first + uint(side) * VERTICES_PER_SIDE;
        writeVertex(slot + 0u, P1, c0);
        writeVertex(slot + 1u, P2, c0);
        writeVertex(slot + 2u, P3, c1);
        writeVertex(slot + 3u, P1, c0);
        writeVertex(slot + 4u, P3, c1);
        writeVertex(slot + 5u, P4, c1);
    }
}
