// simulation_history.h: the show's history without drawing.
//
// The wires and the flock carry their state from frame to frame, so a frame's picture
// depends on every frame before it. At F frames a second
// the show's frame k comes at music time showFrameTime(k, F) = k / F; a capture or a seek
// steps the frames before the one it wants exactly as the show steps them (the tracks at
// the frame's time, the frame clocks, the simulations of the scene the frame would draw:
// scene_idx's, or the override), and draws only the frames it wants. A frame's pixels then
// depend only on its time and F.
//   showFrameTime(k, F)  k / F, the music time of frame k.
//   showFramesBefore(t, F)  how many frames come before music time t (finite): the first
//                     k with showFrameTime(k, F) >= t.
//   startSimulationHistory(F, checkpoints)  the simulations as they are now (right
//                     after start-up) become the state before frame 0 of a history at F
//                     frames a second, and are kept, so that a later seek can go back to
//                     them. Makes the GPU copies of every state it will keep at once: the
//                     start, the latest seek, and `checkpoints` checkpoints (at most
//                     kMostCheckpoints; each as big as the simulations' state, 4.3 MB).
//   seekSimulations(t)  brings the simulations to where the history has them just before
//                     its frame at music time t: after every frame showFrameTime(k, F) < t,
//                     stepped in order. Call it before each frame drawn (the sync update at
//                     t, renderScene): the frame drawn at a time on the grid is the
//                     history's own and counts as stepped; a frame off the grid, a time
//                     repeated or one earlier than the frames stepped sends the next seek
//                     back to the latest state kept not after t, from where it steps
//                     again: the one kept at the latest seek, a checkpoint, or the start.
//                     Checkpoints are the state after every kCheckpointSeconds of frames,
//                     kept as the history first steps past them, so a seek back within
//                     them steps at most that long. Before
//                     startSimulationHistory it does nothing.
//   leaveSimulationHistory()  the frames drawn from now on until the next seek are not
//                     the history's (a window playing at the pace its frames come, each
//                     stepping the simulations by its own time step): the next seek goes
//                     back to a kept state instead of stepping on from them.
//   forgetSimulationHistoryFrom(t)  the frames from music time t on are no longer what
//                     the history stepped (their tracks or programs changed): the states
//                     kept after them are dropped, and the next seek past t steps again
//                     from an earlier one.
//
// The history keeps the simulations' state (passes/simulation_state.h) and the show clock
// with it; it steps frames through stepSimulations (scenes/show.h). Main thread only.
#pragma once
#include <cstdint>

constexpr double kHistoryFramesPerSecond = 30;  // the capture's and the director's history
constexpr double kCheckpointSeconds = 5;
constexpr int kMostCheckpoints = 720;  // an hour of show

double showFrameTime(int64_t frame, double framesPerSecond);
int64_t showFramesBefore(double time, double framesPerSecond);
void startSimulationHistory(double framesPerSecond, int checkpoints);
void seekSimulations(double time);
void leaveSimulationHistory();
void forgetSimulationHistoryFrom(double time);
