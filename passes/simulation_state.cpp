/*
 * Keeps numbered slots of copies of the registered GL buffers and host floats. Registration only
 * appends. In every slot, copy i belongs to registered buffer i, and madeSlot lazily adds whatever
 * copies a slot is missing. Saving copies GPU to GPU plus the floats into the slot, and restoring
 * copies them back.
 */
#include "passes/simulation_state.h"

#include "platform/gl.h"

#include <vector>

namespace {

struct StateBuffer {
    const uint32_t* name;
    size_t bytes;
};

struct Slot {
    // Index i pairs with stateBuffers[i]. This list may be shorter than stateBuffers until
    // madeSlot tops it up.
    std::vector<GLuint> buffers;  // one copy per registered buffer saved so far
    std::vector<float> values;
    bool saved = false;
};

std::vector<StateBuffer> stateBuffers;
std::vector<float*> stateValues;
std::vector<Slot> slots;

// Storage on the GPU: the copies never cross to the host.
void copyBuffer(GLuint from, GLuint to, size_t bytes) {
    // Zero-byte buffers make no GL call.
    if (bytes) glCopyNamedBufferSubData(from, to, 0, 0, GLsizeiptr(bytes));
}

// The slot, with a buffer for every registered buffer.
Slot& madeSlot(int slot) {
    // slot must be non-negative. Converted to size_t, a negative value would request an enormous
    // resize.
    if (slots.size() <= size_t(slot)) slots.resize(size_t(slot) + 1);
    Slot& s = slots[size_t(slot)];
    // Worked case: with three buffers registered and one copy made, this makes copies 1 and 2,
    // each at its own registered size.
    while (s.buffers.size() < stateBuffers.size()) {
        GLuint copy = 0;
        glCreateBuffers(1, &copy);
        // The copy holds undefined contents until the slot's first save.
        glNamedBufferData(copy, GLsizeiptr(stateBuffers[s.buffers.size()].bytes), nullptr, GL_DYNAMIC_COPY);
        s.buffers.push_back(copy);
    }
    // Reserving here lets the resize in saveSimulationState allocate nothing for values registered
    // so far.
    s.values.reserve(stateValues.size());
    return s;
}

}  // namespace

void registerSimulationBuffer(const uint32_t* name, size_t bytes) { stateBuffers.push_back({name, bytes}); }

void registerSimulationValue(float* value) { stateValues.push_back(value); }

void makeSimulationStateSlots(int count) {
    for (int slot = 0; slot < count; ++slot) madeSlot(slot);
}

void saveSimulationState(int slot) {
    Slot& s = madeSlot(slot);
    // The simulations' last writes land before the copies read them.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    for (size_t i = 0; i < stateBuffers.size(); ++i) copyBuffer(*stateBuffers[i].name, s.buffers[i], stateBuffers[i].bytes);
    // The slot holds as many values as are registered at this save.
    s.values.resize(stateValues.size());
    for (size_t i = 0; i < stateValues.size(); ++i) s.values[i] = *stateValues[i];
    s.saved = true;
}

bool restoreSimulationState(int slot) {
    if (slots.size() <= size_t(slot)) return false;
    const Slot& s = slots[size_t(slot)];
    if (!s.saved) return false;
    for (size_t i = 0; i < s.buffers.size(); ++i) copyBuffer(s.buffers[i], *stateBuffers[i].name, stateBuffers[i].bytes);
    // Only as many values as the last save stored are written back.
    for (size_t i = 0; i < s.values.size(); ++i) *stateValues[i] = s.values[i];
    return true;
}
