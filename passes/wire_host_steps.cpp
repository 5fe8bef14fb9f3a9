#include "passes/wire_host_steps.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The force sources with a host twin; their GLSL is in the files named.
const WireForceModel kModels[] = {
    {"wires_standard.glsl", 400.0f, 0.0f, 1, 0.08f, 0.1f, 3.68f, {0.0f, 0.1f, 0.3f}, 0.5f, 0.5f},
    {"wires_phone.glsl", 100.0f, 0.16f, 600, 0.8f, 0.3f, 0.12f, {4.5f, 0.0f, 0.3f}, 1.0f, 0.0f},
};

constexpr float kGravity = 9.8f;

// One run of whole wires, in structure-of-arrays form so the step loop vectorises.
struct Run {
    uint32_t begin, end;  // points [begin, end): the first and the last are fixed
    std::vector<float> x, y, z, ox, oy, oz, rest, springK, moves;
};

// What is the same for every point in a call: the step, the drag, the mass, and the
// gravity and wind forces.
struct Constants {
    float h, drag, mass;
    float gravity[3], wind[3];
};

// Chain arrays of one step: read the current positions, write the new ones over the old.
struct StepArrays {
    const float* __restrict x;
    const float* __restrict y;
    const float* __restrict z;
    float* __restrict ox;
    float* __restrict oy;
    float* __restrict oz;
    const float* __restrict rest;
    const float* __restrict springK;
    const float* __restrict moves;
};

// One step with the operations of the shader in its order (no reassociation, no reciprocal
// instead of a division), so the host and the GPU round alike. Point j reads j - 1 and
// j + 1, which stay inside the run because its end points are fixed and not stepped; a
// fixed point keeps its place (old = current). Inlined into one plain and one AVX2 copy.
[[gnu::always_inline]] inline void stepBody(const StepArrays a, int n, const Constants& c) {
    const float h = c.h;
    for (int j = 1; j < n - 1; ++j) {
        // fSpring(p, neighbour, L, k) = -k (length(d) - L) normalize(d), d = p - neighbour;
        // two points on top of each other pull in no direction.
        const float lx = a.x[j] - a.x[j - 1], ly = a.y[j] - a.y[j - 1], lz = a.z[j] - a.z[j - 1];
        const float rx = a.x[j] - a.x[j + 1], ry = a.y[j] - a.y[j + 1], rz = a.z[j] - a.z[j + 1];
        const float leftDot = lx * lx + ly * ly + lz * lz;
        const float rightDot = rx * rx + ry * ry + rz * rz;
        const float leftScale = -a.springK[j] * (std::sqrt(leftDot) - a.rest[j - 1]);
        const float rightScale = -a.springK[j] * (std::sqrt(rightDot) - a.rest[j + 1]);
        const float leftNorm = leftDot > 0.0f ? 1.0f / std::sqrt(leftDot) : 0.0f;
        const float rightNorm = rightDot > 0.0f ? 1.0f / std::sqrt(rightDot) : 0.0f;
        const float vx = (a.x[j] - a.ox[j]) / h, vy = (a.y[j] - a.oy[j]) / h, vz = (a.z[j] - a.oz[j]) / h;
        const float fx = leftScale * (lx * leftNorm) + rightScale * (rx * rightNorm) + -c.drag * vx + c.gravity[0] + c.wind[0];
        const float fy = leftScale * (ly * leftNorm) + rightScale * (ry * rightNorm) + -c.drag * vy + c.gravity[1] + c.wind[1];
        const float fz = leftScale * (lz * leftNorm) + rightScale * (rz * rightNorm) + -c.drag * vz + c.gravity[2] + c.wind[2];
        const float qx = 2.0f * a.x[j] - a.ox[j] + fx / c.mass * h * h;
        const float qy = 2.0f * a.y[j] - a.oy[j] + fy / c.mass * h * h;
        const float qz = 2.0f * a.z[j] - a.oz[j] + fz / c.mass * h * h;
        a.ox[j] = a.moves[j] > 0.0f ? qx : a.ox[j];
        a.oy[j] = a.moves[j] > 0.0f ? qy : a.oy[j];
        a.oz[j] = a.moves[j] > 0.0f ? qz : a.oz[j];
    }
}

void stepPlain(const StepArrays a, int n, const Constants& c) { stepBody(a, n, c); }
__attribute__((target("avx2"))) void stepAvx2(const StepArrays a, int n, const Constants& c) { stepBody(a, n, c); }

// The copy for this processor, chosen once. (Not target_clones: its resolver needs ifunc,
// which Windows executables do not have.)
using StepFunction = void (*)(const StepArrays, int, const Constants&);
StepFunction chooseStep() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? stepAvx2 : stepPlain;
}

// Steps one run; the written arrays become the current ones after each step.
void stepRun(Run& r, const Constants& c, int32_t steps) {
    static const StepFunction stepOnce = chooseStep();
    for (int32_t s = 0; s < steps; ++s) {
        stepOnce({r.x.data(), r.y.data(), r.z.data(), r.ox.data(), r.oy.data(), r.oz.data(), r.rest.data(),
                  r.springK.data(), r.moves.data()},
                 int(r.end - r.begin), c);
        r.x.swap(r.ox);
        r.y.swap(r.oy);
        r.z.swap(r.oz);
    }
}

Run loadRun(const WireForceModel* model, float (*positions)[4], float (*previous)[4], const int32_t* types,
            uint32_t begin, uint32_t end) {
    Run r{begin, end, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    for (auto* column : {&r.x, &r.y, &r.z, &r.ox, &r.oy, &r.oz, &r.rest, &r.springK, &r.moves})
        column->resize(end - begin);
    for (uint32_t i = begin; i < end; ++i) {
        const uint32_t j = i - begin;
        r.x[j] = positions[i][0], r.y[j] = positions[i][1], r.z[j] = positions[i][2], r.rest[j] = positions[i][3];
        r.ox[j] = previous[i][0], r.oy[j] = previous[i][1], r.oz[j] = previous[i][2];
        r.springK[j] = model->springK - float(int32_t(i) % model->springPeriod) * model->springKPerIndex;
        r.moves[j] = types[i] == 0 ? 1.0f : 0.0f;
    }
    return r;
}

void storeRun(const Run& r, float (*positions)[4], float (*previous)[4]) {
    for (uint32_t i = r.begin; i < r.end; ++i) {
        const uint32_t j = i - r.begin;
        positions[i][0] = r.x[j], positions[i][1] = r.y[j], positions[i][2] = r.z[j];
        previous[i][0] = r.ox[j], previous[i][1] = r.oy[j], previous[i][2] = r.oz[j];
    }
}

// Cuts the points into `parts` runs of whole wires of about equal size.
std::vector<uint32_t> runBounds(const int32_t* types, uint32_t pointCount, uint32_t parts) {
    std::vector<uint32_t> bounds{0};
    for (uint32_t part = 1; part < parts; ++part) {
        uint32_t cut = uint32_t(uint64_t(pointCount) * part / parts);
        while (cut < pointCount && types[cut] != -1) ++cut;  // to the next wire's first point
        if (cut > bounds.back() && cut < pointCount) bounds.push_back(cut);
    }
    bounds.push_back(pointCount);
    return bounds;
}

}  // namespace

const WireForceModel* findWireForceModel(const char* sourceName) {
    for (const WireForceModel& model : kModels)
        if (sourceName && std::strcmp(sourceName, model.sourceName) == 0) return &model;
    return nullptr;
}

void stepWiresOnHost(const WireForceModel* model, float (*positions)[4], float (*previous)[4], const int32_t* types,
                     uint32_t pointCount, float h, float time, int32_t steps) {
    if (pointCount == 0 || steps <= 0) return;
    const float t = time * model->timeScale;
    const float wind = model->windAmplitude * std::sin(2.0f * 3.14f * t) + model->windOffset;
    // fGravity(m, (0, -1, 0)) = (0, -1, 0) * 9.8 * m.
    const Constants c = {h,
                         model->dragK,
                         model->mass,
                         {0.0f * kGravity * model->mass, -1.0f * kGravity * model->mass, 0.0f * kGravity * model->mass},
                         {model->windDirection[0] * wind, model->windDirection[1] * wind, model->windDirection[2] * wind}};

    const unsigned cores = std::thread::hardware_concurrency();
    const std::vector<uint32_t> bounds = runBounds(types, pointCount, cores > 1 ? cores : 1);
    std::vector<Run> runs;
    for (size_t k = 0; k + 1 < bounds.size(); ++k)
        runs.push_back(loadRun(model, positions, previous, types, bounds[k], bounds[k + 1]));
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < runs.size(); ++k) helpers.emplace_back(stepRun, std::ref(runs[k]), std::cref(c), steps);
    stepRun(runs[0], c, steps);
    for (std::thread& helper : helpers) helper.join();
    for (const Run& r : runs) storeRun(r, positions, previous);
}
