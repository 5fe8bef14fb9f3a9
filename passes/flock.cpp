/*
 * Creates, resets, simulates and draws a GPU point swarm. createFlock allocates the record, fills
 * the position buffer through resetFlockPositions and builds both programs. On each step,
 * simulateFlock runs the compute program over that buffer in place, and drawFlock reads the same
 * buffer as vertex attribute 0. The buffer is registered as simulation state with a size of count
 * vec4s, so count must not change after creation.
 */
#include "passes/flock.h"

#include "gpu/program.h"
#include "passes/simulation_state.h"
#include "passes/wires.h"
#include "platform/gl.h"
#include "runtime/runtime.h"
#include "view/camera.h"

namespace {

// Particles per ball of the initial cloud; a flock of 70 gets balls of 32, 32 and 6 particles.
constexpr uint32_t kChunk = 32;
constexpr uint32_t kWorkGroupSize = 512;
constexpr GLuint kPositionsBinding = 0;

// A fresh program in place of the previous one (deleted when it linked).
void rebuild(ShaderProgram* program, std::initializer_list<const char*> names, ProgramKind kind) {
    // A program handle of 0 marks that there is no program yet, so the first build deletes
    // nothing.
    if (program->program != 0) destroyProgram(program);
    *program = ShaderProgram{};
    buildEmbeddedProgram(program, names, kind);
}

}  // namespace

Flock* createFlock(uint32_t count, const Vec3& centre) {
    Flock* flock = static_cast<Flock*>(memAllocZeroed(1, sizeof(Flock)));
    // Counts above kMaxFlockCount are clamped to the 512 particles that one work group of the
    // simulation holds.
    flock->count = count < kMaxFlockCount ? count : kMaxFlockCount;
    flock->centre = centre;
    glGenVertexArrays(1, &flock->vertexArray);
    glGenBuffers(1, &flock->positions);
    resetFlockPositions(flock);
    registerSimulationBuffer(&flock->positions, size_t(flock->count) * 4 * sizeof(float));
    glBindVertexArray(flock->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, flock->positions);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    buildFlockPrograms(flock);
    return flock;
}

void resetFlockPositions(Flock* flock) {
    const size_t bytes = size_t(flock->count) * 4 * sizeof(float);
    // The w component of each vec4 stays 0 from the zeroed allocation; only xyz are written below.
    float* positions = static_cast<float*>(memAllocZeroed(flock->count, 4 * sizeof(float)));
    Vec3 ball[kChunk];
    for (uint32_t first = 0, k = 0; first < flock->count; first += kChunk, ++k) {
        // n is the size of this chunk: 32, or the remainder for the last chunk, e.g. 6 when count
        // is 70 and first is 64.
        const uint32_t n = flock->count - first < kChunk ? flock->count - first : kChunk;
        WireEndpoints ends{};
        ends.kind = kWireBall;
        ends.centre = flock->centre + Vec3(0.0f, 0.0f, 320.0f * float(k));
        // Chunk k sits 320 k further along z with a shrinking radius: k = 0 gives 200 and k = 10
        // gives 200 / 2 = 100.
        ends.radius = 200.0f / (1.0f + 0.01f * float(k * k));
        // Seeds step by 32 per chunk, so no two chunks share a seed.
        ends.seed = int32_t(9898 + kChunk * k);
        placeWireEnds(&ends, ball, n);
        for (uint32_t i = 0; i < n; ++i) {
            float* p = &positions[4 * (first + i)];
            p[0] = ball[i].x;
            p[1] = ball[i].y;
            p[2] = ball[i].z;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, flock->positions);
    // glBufferData replaces the buffer's whole storage, so a later reset restores the initial
    // cloud.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), positions, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    memFree(positions);
}

void buildFlockPrograms(Flock* flock) {
    rebuild(&flock->simulateProgram, {"common_noise.glsl", "flock_simulate.glsl"}, kProgramCompute);
    rebuild(&flock->renderProgram, {"common_uniforms.glsl", "common_functions.glsl", "flock_render.glsl"},
            kProgramVertexFragment);
}

void simulateFlock(Flock* flock, float dt, float radius, float alignmentWeight, float cohesionWeight,
                   float separationWeight) {
    useProgram(&flock->simulateProgram);
    glUniform1f(kFlockRadius, radius);
    glUniform1f(kFlockAlignment, alignmentWeight);
    glUniform1f(kFlockCohesion, cohesionWeight);
    glUniform1f(kFlockSeparation, separationWeight);
    glUniform1i(kFlockSize, GLint(flock->count));
    glUniform1f(kFlockStep, dt);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kPositionsBinding, flock->positions);
    // The group count is rounded up: one group for any count from 1 to 512, none for an empty
    // flock.
    glDispatchCompute((flock->count + kWorkGroupSize - 1) / kWorkGroupSize, 1, 1);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kPositionsBinding, 0);
    // The next step reads the positions as storage, the draw as vertices.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
}

void drawFlock(const Flock* flock) {
    useProgram(&flock->renderProgram);
    bindCommon();
    glBindVertexArray(flock->vertexArray);
    // Point size comes from the vertex shader, so program point size must be enabled for the draw.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDrawArrays(GL_POINTS, 0, GLsizei(flock->count));
    glBindVertexArray(0);
    unbindCommon();
}
