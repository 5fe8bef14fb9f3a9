// One step of the flock: every particle drifts along a curl-noise field, and steers by the
// drift of its neighbours (alignment), towards their centre (cohesion) and away from them
// (separation). One work group holds the whole flock in shared memory: every position is
// read before any is written, so the buffer is updated in place.
//
// Needs "common_noise.glsl" (common_curlNoise) before it.

const uint FLOCK_GROUP_SIZE = 512u;
const int NEIGHBOUR_CANDIDATES = 128;     // neighbours are looked for among the first 128
const int LEADERS = 120;                  // particles that also feel the westward push
const float STEER_SPEED = 60.0;           // distance per second at a steering weight of 1
const float CURL_SCALE = 0.002;
const float CURL_STEP = 0.001;
const float CURL_STRENGTH = 1.9;
const vec3 LONE_HEADING = vec3(-1.0, 0.12, 0.0);

layout(local_size_x = 512) in;

layout(location = 100) uniform float R;
layout(location = 101) uniform float AllK;
layout(location = 102) uniform float CohK;
layout(location = 103) uniform float SepK;
layout(location = 104) uniform int Size;
layout(location = 105) uniform float uDt;

layout(std430, binding = 0) buffer Positions {
    vec4 positions[];
};

shared vec3 P[FLOCK_GROUP_SIZE];
shared vec3 D[FLOCK_GROUP_SIZE];

// A unit vector, or zero for a zero vector (coinciding particles or drifts that cancel),
// so one degenerate neighbourhood cannot turn the flock into NaN.
vec3 directionOf(vec3 v)
{
    float len = length(v);
    return len > 0.0 ? v / len : vec3(0.0);
}

// The particle's own drift: the leaders push west with a wobble, everyone follows the
// curl field, and each particle has its own speed between 1 and 5 times.
vec3 driftOf(int i, vec3 p)
{
    vec3 push = i < LEADERS ? 3.0 * vec3(-1.0, 0.2 * cos(p.x * 0.03), 0.0) : vec3(0.0);
    vec3 drift = push + CURL_STRENGTH * common_curlNoise(p * CURL_SCALE, CURL_STEP);
    return drift * (1.0 + (0.5 * sin(float(i)) + 0.5) * 4.0);
}

void main()
{
    int i = int(gl_LocalInvocationID.x);
    bool alive = i < Size;
    if (alive) {
        P[i] = positions[i].xyz;
        D[i] = driftOf(i, P[i]);
    }
    barrier();

    vec3 steer = vec3(0.0);
    if (alive) {
        vec3 alignment = vec3(0.0);
        vec3 cohesion = vec3(0.0);
        vec3 separation = vec3(0.0);
        int n = 0;
        int candidates = min(NEIGHBOUR_CANDIDATES, Size);
        for (int j = 0; j < candidates; ++j) {
            vec3 away = P[i] - P[j];
            if (j == i || length(away) > R) continue;
            alignment += D[j];
            cohesion += P[j];
            separation += away;
            n += 1;
        }
        // A particle's own drift only acts through its neighbours.
        if (n > 0) {
            alignment = directionOf(alignment);
            cohesion = directionOf(cohesion / float(n) - P[i]);
            separation = directionOf(separation);
        } else {
            alignment = LONE_HEADING;
        }
        steer = AllK * alignment + CohK * cohesion + SepK * separation;
    }
    barrier();
    if (alive) positions[i].xyz = P[i] + STEER_SPEED * uDt * steer;
}
