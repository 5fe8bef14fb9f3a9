/*
 * Builds, steps and draws sets of wires held in GPU storage buffers. createWireSet places random
 * ends per bundle, lays each wire out as a chain of points (type -1 first, 0 inner, 1 last) and
 * packs the points into work-group chunks. createWireSimulation and createWireRenderer build the
 * compute and render programs, and createWireEntry ties the three together with an optional
 * settling run. Each frame simulateWires advances the position pair by swapping buffer names, then
 * generateWireGeometry turns points into triangles and drawWires renders them, in that order. Long
 * runs with a host twin go to settleOnHost, which can leave its work to threads until
 * finishWireSettling writes it back.
 */
#include "passes/wires.h"

#include "gpu/program.h"
#include "passes/simulation_state.h"
#include "passes/wire_host_steps.h"
#include "platform/gl.h"
#include "runtime/runtime.h"
#include "view/camera.h"

#include <cmath>
#include <thread>
#include <vector>

namespace {

// Storage bindings of the simulation and geometry programs.
enum WireBinding : GLuint {
    // The position pair: a dispatch reads the current positions and writes the next ones into the
    // previous buffer, after which the names are swapped.
    kBindPositions = 0,
    kBindPrevious = 1,
    // Shares binding 1 with kBindPrevious; it is bound only for the geometry program, the other
    // only for the simulation program.
    kBindGeometryTypes = 1,
    kBindGeometry = 2,
    kBindTypes = 3,
    kBindCentres = 4,
    kBindChunks = 5,
};

// Uniform locations.
enum WireUniform : GLint {
    kUniformRadius = 0,
    kUniformFogType = 2,
    kUniformSize = 50,
    kUniformDt = 51,
    kUniformTime = 52,
    kUniformSteps = 53,
};

constexpr float kRandomScale = 1.0f / 32767.0f;
constexpr float kTwoPi = 6.28318530718f;
// simulateWires blends each frame step into smoothedStep with these weights, which sum to 1.
constexpr float kSmoothingKeep = 0.6f;
constexpr float kSmoothingTake = 0.4f;
// Frames whose dt is not above this, NaN included, are skipped entirely and leave smoothedStep
// unchanged.
constexpr float kSmallestStep = 1e-6f;
constexpr float kStepShare = 0.1f;  // a point's Verlet step is this share of the smoothed frame step
// Steps that one dispatch may take: long enough that the warm-ups need few dispatches,
// short enough that no single dispatch runs for seconds on a real GPU.
constexpr int32_t kStepsPerDispatch = 1000;

// One number in 0..1 from the shared generator.
float draw() { return float(nextRandom()) * kRandomScale; }

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

GLuint createStorageBuffer(const void* data, size_t bytes) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return buffer;
}

// Work groups of at most kWireGroupSize points. Whole wires are packed into groups when
// every wire fits one; otherwise the points are cut into plain runs of kWireGroupSize.
struct ChunkTable {
    // Pairs of first point and point count, one pair for each work group.
    uint32_t (*chunks)[2];
    uint32_t count;
    bool wholeWires;
};

ChunkTable makeChunks(const uint32_t* wirePoints, uint32_t wireCount, uint32_t pointCount) {
    ChunkTable table{};
    table.wholeWires = true;
    // A single wire longer than a group switches the whole set to plain runs.
    for (uint32_t w = 0; w < wireCount; ++w) table.wholeWires &= wirePoints[w] <= kWireGroupSize;
    // At most one group a wire, and at most one a run of kWireGroupSize points.
    const uint32_t most = table.wholeWires ? wireCount : (pointCount + kWireGroupSize - 1) / kWireGroupSize;
    // At least one entry is allocated, so an empty set still gets a pointer to write into.
    table.chunks = static_cast<uint32_t(*)[2]>(memAllocZeroed(most ? most : 1, sizeof(uint32_t[2])));
    if (!table.wholeWires) {
        for (uint32_t first = 0; first < pointCount; first += kWireGroupSize) {
            // The last run may be short: 300 points with a group size of 128 give (0, 128), (128,
            // 128) and (256, 44).
            const uint32_t left = pointCount - first;
            table.chunks[table.count][0] = first;
            table.chunks[table.count][1] = left < kWireGroupSize ? left : kWireGroupSize;
            ++table.count;
        }
        return table;
    }
    uint32_t first = 0;
    for (uint32_t w = 0; w < wireCount; ++w) {
        // A new chunk opens when the current one cannot take the whole wire; with a group size of
        // 64 and wires of 30, 30 and 10 points, the chunks are (0, 60) and (60, 10).
        if (table.count == 0 || table.chunks[table.count - 1][1] + wirePoints[w] > kWireGroupSize) {
            table.chunks[table.count][0] = first;
            table.chunks[table.count][1] = 0;
            ++table.count;
        }
        table.chunks[table.count - 1][1] += wirePoints[w];
        first += wirePoints[w];
    }
    return table;
}

// Reads from offset 0; shader writes are only seen after a barrier issued by the caller.
void readStorage(GLuint buffer, void* data, size_t bytes) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(bytes), data);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void writeStorage(GLuint buffer, const void* data, size_t bytes) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(bytes), data);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

// A settling run on the host: the wires read back once at start-up, stepped, and written
// back. In the background, a thread steps them while the start-up goes on (the host copies
// are the only state it touches) and finishWireSettling writes them back.
struct HostSettling {
    // Supplies the buffer names the write-back targets and the point count that sizes it.
    const WireSet* set;
    float (*positions)[4];
    float (*previous)[4];
    int32_t* types;
    std::thread worker;
};

// Set by settleWiresInBackground and cleared by finishWireSettling; settleOnHost reads it to
// choose between a thread and a direct run.
bool settleInBackground = false;
std::vector<HostSettling> settlings;

void writeBackSettled(HostSettling& s) {
    const size_t vec4Bytes = size_t(s.set->pointCount) * sizeof(float[4]);
    // If any host copy failed to allocate, nothing was stepped and the GPU buffers keep their
    // contents.
    if (s.positions && s.previous && s.types) {
        writeStorage(s.set->positionBuffer, s.positions, vec4Bytes);
        writeStorage(s.set->previousBuffer, s.previous, vec4Bytes);
    }
    memFree(s.positions);
    memFree(s.previous);
    memFree(s.types);
}

void settleOnHost(const WireSimulation* simulation, const WireSet* set, float time, int32_t steps) {
    const size_t vec4Bytes = size_t(set->pointCount) * sizeof(float[4]);
    // Three host copies: positions and previous as one vec4 a point, and one type a point.
    HostSettling s{set, static_cast<float(*)[4]>(memAlloc(vec4Bytes)), static_cast<float(*)[4]>(memAlloc(vec4Bytes)),
                   static_cast<int32_t*>(memAlloc(size_t(set->pointCount) * sizeof(int32_t))), {}};
    if (s.positions && s.previous && s.types) {
        // Makes earlier compute writes visible to the buffer reads below.
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        readStorage(set->positionBuffer, s.positions, vec4Bytes);
        readStorage(set->previousBuffer, s.previous, vec4Bytes);
        readStorage(set->typeBuffer, s.types, size_t(set->pointCount) * sizeof(int32_t));
        // The lambda holds its own copies of the pointers and values, so moving s into settlings
        // after the thread starts does not affect it.
        auto step = [model = simulation->hostModel, positions = s.positions, previous = s.previous, types = s.types,
                     count = set->pointCount, h = kStepShare * simulation->smoothedStep, time, steps] {
            stepWiresOnHost(model, positions, previous, types, count, h, time, steps);
        };
        // The worker touches only the host copies; the GPU buffers are written when
        // finishWireSettling joins it.
        if (settleInBackground) {
            s.worker = std::thread(step);
            settlings.push_back(std::move(s));
            return;
        }
        step();
    }
    writeBackSettled(s);
}

void bindStorage(GLuint binding, GLuint buffer) { glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer); }

void unbindStorage(const GLuint* bindings, int count) {
    for (int i = 0; i < count; ++i) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, bindings[i], 0);
}

// The simulation program in use with the set's fixed storage bound (not the position pair).
void beginSimulation(const WireSimulation* simulation, const WireSet* set) {
    useProgram(&simulation->program);
    bindCommon();
    // The position pair is left to the caller, since its names swap after every dispatch.
    bindStorage(kBindTypes, set->typeBuffer);
    bindStorage(kBindChunks, set->chunkBuffer);
    if (simulation->usesCentres) bindStorage(kBindCentres, set->centreBuffer);
}

void endSimulation() {
    // Clears every binding the simulation may have used, centres included even when usesCentres is
    // false.
    const GLuint bound[] = {kBindPositions, kBindPrevious, kBindTypes, kBindCentres, kBindChunks};
    unbindStorage(bound, 5);
    unbindCommon();
    glUseProgram(0);
}

}  // namespace

void placeWireEnds(const WireEndpoints* set, Vec3* points, uint32_t count) {
    // Same distributions as generateWireEndpoints, except that any kind other than custom, ball or
    // sphere is laid out as a segment.
    if (set->kind == kWireCustom) {
        if (set->custom) set->custom(points, count, set);
        return;
    }
    // Each side of a bundle reseeds, so its ends depend only on its own seed and count.
    setRandomSeed(uint32_t(set->seed));
    for (uint32_t k = 0; k < count; ++k) {
        if (set->kind == kWireBall) {
            Vec3 d;
            d.x = 2.0f * draw() - 1.0f;
            d.y = 2.0f * draw() - 1.0f;
            d.z = 2.0f * draw() - 1.0f;
            // The radius enters twice: the spread grows faster than the radius.
            const float distance = set->radius * std::cbrt(set->radius * draw());
            // Dividing by length(d) puts the point on the direction of d at exactly that distance
            // from the centre.
            points[k] = set->centre + d * (distance / length(d));
        } else if (set->kind == kWireSphere) {
            const float phi = draw() * kTwoPi;
            const float z = 2.0f * draw() - 1.0f;
            const float s = std::sqrt(1.0f - z * z);
            points[k] = set->centre + Vec3(s * std::cos(phi), s * std::sin(phi), z) * set->radius;
        } else {
            const float x = draw();
            points[k] = set->centre * x + set->secondPoint * (1.0f - x);
        }
    }
}

uint32_t wirePointCount(const Vec3& start, const Vec3& end, float segmentLength) {
    // A zero, negative or NaN segment length gives just the two end points.
    if (!(segmentLength > 0.0f)) return 2;
    const float segments = std::ceil(length(end - start) / segmentLength);
    // One more point than segments: a 10-unit wire with segment length 3 has ceil(3.33) = 4
    // segments and 5 points; a zero-length wire also gets 2.
    return segments >= 1.0f ? uint32_t(segments) + 1 : 2;
}

void layoutWirePoints(const Wire& wire, float (*positions)[4], int32_t* types) {
    const uint32_t n = wirePointCount(wire.start, wire.end, wire.segmentLength);
    Vec3 step = wire.end - wire.start;
    normalize(step);  // a wire of zero length keeps a zero step
    step *= wire.segmentLength;
    for (uint32_t j = 0; j + 1 < n; ++j) {
        const Vec3 p = wire.start + step * float(j);
        positions[j][0] = p.x;
        positions[j][1] = p.y;
        positions[j][2] = p.z;
        // The w component is the rest length to the previous point; every point before the last
        // uses segmentLength.
        positions[j][3] = wire.segmentLength;
        // Only the first point gets type -1; the host stepper also cuts runs at these points, so
        // they must mark wire starts.
        types[j] = j == 0 ? -1 : 0;
    }
    // The last point sits on wire.end, so its rest length is the remainder: in the 10-unit example
    // the last inner point is at 9 and the last rest length is 1.
    const Vec3 lastInner = wire.start + step * float(n - 2);
    positions[n - 1][0] = wire.end.x;
    positions[n - 1][1] = wire.end.y;
    positions[n - 1][2] = wire.end.z;
    positions[n - 1][3] = length(wire.end - lastInner);
    types[n - 1] = 1;
}

WireSet* createWireSet(const WireBundle* bundles, uint32_t bundleCount) {
    auto* set = static_cast<WireSet*>(memAllocZeroed(1, sizeof(WireSet)));
    // largest sizes the two end arrays, which are reused for every bundle.
    uint32_t largest = 0;
    for (uint32_t b = 0; b < bundleCount; ++b) {
        set->wireCount += bundles[b].wireCount;
        if (bundles[b].wireCount > largest) largest = bundles[b].wireCount;
    }
    set->wires = static_cast<Wire*>(memAllocZeroed(set->wireCount ? set->wireCount : 1, sizeof(Wire)));
    auto* endsA = static_cast<Vec3*>(memAllocZeroed(largest ? largest : 1, sizeof(Vec3)));
    auto* endsB = static_cast<Vec3*>(memAllocZeroed(largest ? largest : 1, sizeof(Vec3)));
    auto* wirePoints = static_cast<uint32_t*>(memAllocZeroed(set->wireCount ? set->wireCount : 1, sizeof(uint32_t)));

    uint32_t w = 0;
    for (uint32_t b = 0; b < bundleCount; ++b) {
        const WireBundle& bundle = bundles[b];
        placeWireEnds(&bundle.endsA, endsA, bundle.wireCount);
        placeWireEnds(&bundle.endsB, endsB, bundle.wireCount);
        for (uint32_t k = 0; k < bundle.wireCount; ++k, ++w) {
            // Each wire's centre is zero here; the centre buffer copies it to every point of the
            // wire.
            set->wires[w] = Wire{endsA[k], endsB[k], Vec3(0.0f), bundle.segmentLength};
            wirePoints[w] = wirePointCount(endsA[k], endsB[k], bundle.segmentLength);
            set->pointCount += wirePoints[w];
        }
    }
    memFree(endsA);
    memFree(endsB);
    // An empty set gets no buffers and a chunkCount of 0, and the stepping, warm-up, geometry and
    // draw paths all return early for it.
    if (set->pointCount == 0) {
        memFree(wirePoints);
        return set;
    }

    auto* positions = static_cast<float(*)[4]>(memAllocZeroed(set->pointCount, sizeof(float[4])));
    auto* centres = static_cast<float(*)[4]>(memAllocZeroed(set->pointCount, sizeof(float[4])));
    auto* types = static_cast<int32_t*>(memAllocZeroed(set->pointCount, sizeof(int32_t)));
    uint32_t first = 0;
    for (uint32_t i = 0; i < set->wireCount; ++i) {
        const Wire& wire = set->wires[i];
        layoutWirePoints(wire, positions + first, types + first);
        for (uint32_t j = first; j < first + wirePoints[i]; ++j) {
            centres[j][0] = wire.centre.x;
            centres[j][1] = wire.centre.y;
            centres[j][2] = wire.centre.z;
        }
        first += wirePoints[i];
    }
    const size_t vec4Bytes = size_t(set->pointCount) * sizeof(float[4]);
    set->positionBuffer = createStorageBuffer(positions, vec4Bytes);
    // Both buffers start from the same positions, so the first Verlet step sees zero velocity.
    set->previousBuffer = createStorageBuffer(positions, vec4Bytes);
    // Registered by field address: the same fields the dispatch loop swaps.
    registerSimulationBuffer(&set->positionBuffer, vec4Bytes);
    registerSimulationBuffer(&set->previousBuffer, vec4Bytes);
    set->typeBuffer = createStorageBuffer(types, size_t(set->pointCount) * sizeof(int32_t));
    set->centreBuffer = createStorageBuffer(centres, vec4Bytes);

    const ChunkTable chunks = makeChunks(wirePoints, set->wireCount, set->pointCount);
    // pointCount is nonzero here, so there is at least one chunk.
    set->chunkBuffer = createStorageBuffer(chunks.chunks, size_t(chunks.count) * sizeof(uint32_t[2]));
    set->chunkCount = chunks.count;
    set->chunksHoldWholeWires = chunks.wholeWires;

    memFree(chunks.chunks);
    memFree(positions);
    memFree(centres);
    memFree(types);
    memFree(wirePoints);
    return set;
}

WireSimulation* createWireSimulation(const WireSimulationSpec& spec) {
    auto* simulation = static_cast<WireSimulation*>(memAllocZeroed(1, sizeof(WireSimulation)));
    simulation->usesCentres = spec.usesCentres;
    simulation->forceSourceName = spec.forceSource;
    simulation->smoothedStep = 0.0f;
    registerSimulationValue(&simulation->smoothedStep);
    simulation->stepsPerDispatch = kStepsPerDispatch;
    // The host twin knows no collision shape.
    simulation->hostModel = spec.sceneShapeSource ? nullptr : findWireForceModel(spec.forceSource);
    // Without a scene shape, an empty distance field is linked in its place.
    const char* shape = spec.sceneShapeSource ? spec.sceneShapeSource : "empty_sdf.glsl";
    buildEmbeddedProgram(&simulation->program,
                         {"common_hg_sdf.glsl", "common_noise.glsl", shape, "common_simulate.glsl",
                          "common_uniforms.glsl", spec.forceSource, "wires_simulate.glsl"},
                         kProgramCompute);
    return simulation;
}

WireRenderer* createWireRenderer(uint32_t geometryBytes, float radius, int32_t fogType) {
    auto* renderer = static_cast<WireRenderer*>(memAllocZeroed(1, sizeof(WireRenderer)));
    buildEmbeddedProgram(&renderer->renderProgram, {"common_uniforms.glsl", "common_functions.glsl", "wires_render.glsl"},
                         kProgramVertexFragment);
    buildEmbeddedProgram(&renderer->geometryProgram, {"wires_generate_geometry.glsl"}, kProgramCompute);
    renderer->radius = radius;
    renderer->fogType = fogType;
    renderer->geometryBytes = geometryBytes;
    // A zero size leaves geometryBuffer and vertexArray at 0, so generateWireGeometry and
    // drawWires return at once.
    if (geometryBytes == 0) return renderer;

    // Zero-filled, so the slots nobody writes (the last point of every wire) stay
    // triangles of zero area.
    glGenBuffers(1, &renderer->geometryBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->geometryBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometryBytes), nullptr, GL_STATIC_DRAW);
    // With null data the whole buffer is filled with zeros.
    glClearBufferData(GL_ARRAY_BUFFER, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);

    glGenVertexArrays(1, &renderer->vertexArray);
    glBindVertexArray(renderer->vertexArray);
    glEnableVertexAttribArray(0);
    // Two vec4 attributes a vertex, at offsets 0 and 16 within each kWireVertexBytes record.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kWireVertexBytes, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kWireVertexBytes, reinterpret_cast<const void*>(16));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return renderer;
}

void settleWiresInBackground() { settleInBackground = true; }

// Joins each worker before writing its copies back and freeing them, then returns stepping to the
// foreground.
void finishWireSettling() {
    for (HostSettling& s : settlings) {
        s.worker.join();
        writeBackSettled(s);
    }
    settlings.clear();
    settleInBackground = false;
}

uint32_t wireGeometryBytes(const WireSet* set) { return set->pointCount * kWireVerticesPerPoint * kWireVertexBytes; }

void simulateWires(WireSimulation* simulation, WireSet* set, float dt, float time, int32_t steps) {
    if (!(dt > kSmallestStep)) return;
    // From 0 with dt 1/60 this gives 0.4 / 60 ≈ 0.00667; a steady dt converges to dt itself.
    simulation->smoothedStep = kSmoothingKeep * simulation->smoothedStep + kSmoothingTake * dt;
    // The smoothed step is updated even when there is nothing to step.
    if (set->pointCount == 0 || steps <= 0) return;
    // Runs of at least kWireHostStepsFrom steps with a host twin go to the host; shorter runs and
    // sets without a twin are dispatched.
    if (steps >= kWireHostStepsFrom && simulation->hostModel) {
        settleOnHost(simulation, set, time, steps);
        return;
    }
    if (!simulation->program.linked) return;

    beginSimulation(simulation, set);
    glUniform1f(kUniformDt, simulation->smoothedStep);
    glUniform1f(kUniformTime, time);
    glUniform1i(kUniformSize, int(set->pointCount));

    // Neighbours across a group's edge are read from the storage buffer, which is only
    // current when every group does one step: split wires go one step a dispatch.
    const int32_t most = set->chunksHoldWholeWires && simulation->stepsPerDispatch > 1 ? simulation->stepsPerDispatch : 1;
    for (int32_t done = 0; done < steps;) {
        // 2500 steps in whole-wire chunks run as batches of 1000, 1000 and 500; split wires take
        // 2500 dispatches of one step.
        const int32_t batch = steps - done < most ? steps - done : most;
        glUniform1i(kUniformSteps, batch);
        // Rebound every batch because the names swapped after the last one.
        bindStorage(kBindPositions, set->positionBuffer);
        bindStorage(kBindPrevious, set->previousBuffer);
        glDispatchCompute(set->chunkCount, 1, 1);
        // The dispatch wrote its result into previousBuffer; swapping makes positionBuffer the
        // newest and previousBuffer the step before.
        const uint32_t written = set->previousBuffer;
        set->previousBuffer = set->positionBuffer;
        set->positionBuffer = written;
        // The next batch, and later geometry generation, read what this dispatch wrote.
        glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        done += batch;
    }
    endSimulation();
}

void warmUpWireSimulation(const WireSimulation* simulation, const WireSet* set) {
    if (!simulation->program.linked || set->chunkCount == 0) return;
    beginSimulation(simulation, set);
    // With no point inside the set (size 0) and no step, the one group moves and writes nothing.
    glUniform1i(kUniformSize, 0);
    glUniform1i(kUniformSteps, 0);
    bindStorage(kBindPositions, set->positionBuffer);
    bindStorage(kBindPrevious, set->previousBuffer);
    glDispatchCompute(1, 1, 1);
    endSimulation();
}

void generateWireGeometry(const WireRenderer* renderer, const WireSet* set) {
    // Nothing happens for an empty set, a renderer without a geometry buffer or an unlinked
    // program.
    if (set->pointCount == 0 || renderer->geometryBuffer == 0 || !renderer->geometryProgram.linked) return;
    useProgram(&renderer->geometryProgram);
    glUniform1f(kUniformRadius, renderer->radius);
    glUniform1i(kUniformSize, int(set->pointCount));
    bindStorage(kBindPositions, set->positionBuffer);
    bindStorage(kBindGeometryTypes, set->typeBuffer);
    bindStorage(kBindGeometry, renderer->geometryBuffer);
    // One group for each kWireGroupSize points, rounded up.
    glDispatchCompute((set->pointCount + kWireGroupSize - 1) / kWireGroupSize, 1, 1);
    const GLuint bound[] = {kBindPositions, kBindGeometryTypes, kBindGeometry};
    unbindStorage(bound, 3);
    // drawWires reads this buffer as vertex attributes, so the barrier covers attribute fetch as
    // well as storage access.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
    glUseProgram(0);
}

void drawWires(const WireRenderer* renderer, const WireSet* set) {
    if (set->pointCount == 0 || renderer->vertexArray == 0 || !renderer->renderProgram.linked) return;
    // A buffer smaller than the set needs draws only what it holds.
    const uint32_t held = renderer->geometryBytes / kWireVertexBytes;
    const uint32_t wanted = set->pointCount * kWireVerticesPerPoint;
    useProgram(&renderer->renderProgram);
    glUniform1i(kUniformFogType, renderer->fogType);
    bindCommon();
    glBindVertexArray(renderer->vertexArray);
    // Draws the smaller of the vertices the set needs and the vertices the buffer holds.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(wanted < held ? wanted : held));
    glBindVertexArray(0);
    unbindCommon();
    glUseProgram(0);
}

WireEntry createWireEntry(const WireEntrySpec& spec) {
    WireSet* set = createWireSet(spec.bundles, spec.bundleCount);
    const WireEntry entry = {set, createWireSimulation(spec.simulation),
                             createWireRenderer(wireGeometryBytes(set), spec.radius, spec.fogType), spec.iterations};
    // Settling uses time 0 and settleStep as the frame step, so it also sets smoothedStep; after
    // settleWiresInBackground it may still be running on a thread when this returns.
    if (spec.settleSteps > 0) simulateWires(entry.simulation, set, spec.settleStep, 0.0f, spec.settleSteps);
    return entry;
}
