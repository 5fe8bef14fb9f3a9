// Verlet steps of the wire points, one invocation a point. Follows "common_simulate.glsl"
// (uSize, uDt, uWireT), the collision shape's fScene and a force source's calcForce.
//
// Work group g takes the points chunks[g].x to chunks[g].x + chunks[g].y - 1 (at most 512)
// and keeps their chain in shared memory from step to step: while a group holds whole wires
// every neighbour of a free point is in its own group, so uSteps steps run in one dispatch
// with a group barrier between them. A neighbour outside the group (a wire cut between
// groups) is read from binding 0, which is only current when uSteps is 1.
// Each step: h = 0.1 uDt, v = (p - o) / h, q = 2p - o + a h^2, kept at p when q is inside
// the collision shape. At the end the newest positions go to binding 1 and, after more than
// one step, the ones before them to binding 0; the host then swaps the pair. Fixed points
// (types -1 and 1) are never written and hold their place in both buffers.
layout(local_size_x = 512) in;

layout(std430, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, binding = 1) buffer OldPositions { vec4 oldPositions[]; };
layout(std430, binding = 3) readonly buffer Types { int types[]; };
layout(std430, binding = 5) readonly buffer Chunks { uvec2 chunks[]; };

layout(location = 53) uniform int uSteps;

const uint GROUP_SIZE = 512u;
const int FREE_POINT = 0;

// The group's points after an even and after an odd number of steps.
shared vec4 chain[2][GROUP_SIZE];

void main()
{
    uint k = gl_LocalInvocationID.x;
    uvec2 chunk = chunks[gl_WorkGroupID.x];
    int i = int(chunk.x + k);
    bool inside = k < chunk.y && i < uSize;
    bool free = inside && types[i] == FREE_POINT;
    vec4 p = inside ? positions[i] : vec4(0.0);
    vec3 o = inside ? oldPositions[i].xyz : vec3(0.0);
    chain[0][k] = p;
    chain[1][k] = p;
    float h = 0.1 * uDt;

    // Every invocation runs the loop: the barrier needs the whole group.
    for (int step = 0; step < uSteps; ++step)
    {
        memoryBarrierShared();
        barrier();
        uint now = uint(step) & 1u;
        if (free)
        {
            vec4 left = k > 0u ? chain[now][k - 1u] : positions[i - 1];
            vec4 right = k + 1u < chunk.y ? chain[now][k + 1u] : positions[i + 1];
            vec3 v = (p.xyz - o) / h;
            vec3 a = calcForce(p.xyz, left.xyz, right.xyz, left.w, right.w, v, i);
            vec3 q = 2.0 * p.xyz - o + a * h * h;
            if (fScene(q, 0.0) <= 0.0) q = p.xyz;
            o = p.xyz;
            p.xyz = q;
            chain[now ^ 1u][k] = p;
        }
    }

    if (free)
    {
        oldPositions[i] = p;
        if (uSteps > 1) positions[i] = vec4(o, p.w);
    }
}
