// simulation_state.h: what the simulations carry from one frame to the next (the wires'
// position pairs and smoothed steps, the flock's positions), kept whole and brought back.
// The wires and the flock register their state when they are made; a capture or a seek
// keeps the state at a frame of the show's history and returns to it instead of stepping
// the simulations again from the start.
//
//   registerSimulationBuffer(&name, bytes)  a GL buffer of `bytes` whose contents are
//       simulation state. The name is read through the pointer at every save and
//       restore: the wires swap the names of their position pair with each step, and a
//       buffer is saved and restored by the role it has at that moment.
//   registerSimulationValue(&value)  a host float of simulation state.
//   makeSimulationStateSlots(count)  makes the buffers of slots 0 .. count - 1 for
//       everything registered so far, so that saving into them later allocates nothing.
//   saveSimulationState(slot)  copies every registered buffer and value into the slot
//       (0 or more). Buffers makeSimulationStateSlots did not make are made at the slot's
//       first save, and for what was registered since, at the next.
//   restoreSimulationState(slot)  copies the slot back over what it saved; false, with
//       nothing changed, for a slot never saved.
//
// Registration and making the slots happen at start-up; saving and restoring allocate
// nothing after that. Main thread only, with the GL context current.
#pragma once
#include <cstddef>
#include <cstdint>

void registerSimulationBuffer(const uint32_t* name, size_t bytes);
void registerSimulationValue(float* value);
void makeSimulationStateSlots(int count);
void saveSimulationState(int slot);
bool restoreSimulationState(int slot);
