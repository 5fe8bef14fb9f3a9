#include "scenes/simulation_history.h"

#include "passes/simulation_state.h"
#include "scenes/show.h"

#include <algorithm>
#include <cmath>

namespace {

// The simulations as a history of frames at `framesPerSecond`, frame k at showFrameTime(k).
// Slot kStartSlot keeps them as they were when the history started, kMarkSlot as they
// were before the frame of the latest seek, and the checkpoint slots as they were after
// every kCheckpointSeconds of frames the history stepped through, each with the show
// clock of that moment. A seek goes back to the latest of these not after its frame.
enum HistorySlot { kStartSlot = 0, kMarkSlot = 1, kFirstCheckpointSlot = 2 };
struct SimulationHistory {
    double framesPerSecond = 0;  // 0: no history started
    int checkpoints = 0;
    int64_t checkpointFrames = 1;  // checkpoint c holds the state after (c + 1) * checkpointFrames frames
    int64_t stepped = 0;         // frames 0 .. stepped - 1 are in the simulations
    bool onHistory = true;       // false once a frame off the grid or one no seek prepared was drawn
    int64_t marked = -1;         // kMarkSlot holds the state after this many frames
    bool checkpointKept[kMostCheckpoints] = {};
    ShowClock slotClocks[kFirstCheckpointSlot + kMostCheckpoints];
    int64_t sought = -1;         // the frame the latest seek prepared for, until the next look
    bool soughtOnGrid = false;   // ... and whether the frame drawn then was that very frame
} history;

void keepHistory(HistorySlot slot) {
    saveSimulationState(slot);
    history.slotClocks[slot] = showClockState();
}

void returnToHistory(HistorySlot slot) {
    restoreSimulationState(slot);
    setShowClockState(history.slotClocks[slot]);
}

// The simulations hold the history's state after `stepped` frames: kept when that is a
// checkpoint not kept yet.
void passCheckpoint() {
    SimulationHistory& h = history;
    const int64_t c = h.stepped / h.checkpointFrames - 1;
    if (h.stepped % h.checkpointFrames || c < 0 || c >= h.checkpoints || h.checkpointKept[c]) return;
    keepHistory(HistorySlot(kFirstCheckpointSlot + c));
    h.checkpointKept[c] = true;
}

// The frame drawn after the latest seek: the history's own when it lay on the grid, else
// a step off the history.
void takeDrawnFrame() {
    SimulationHistory& h = history;
    if (h.sought < 0) return;
    if (h.soughtOnGrid) {
        h.stepped = h.sought + 1;
        passCheckpoint();
    } else {
        h.onHistory = false;
    }
    h.sought = -1;
}

// Back to the latest kept state not after `frame`: a checkpoint, the mark or the start.
void returnToHistoryBefore(int64_t frame) {
    SimulationHistory& h = history;
    HistorySlot slot = kStartSlot;
    int64_t from = 0;
    for (int c = 0; c < h.checkpoints; ++c) {
        const int64_t at = (c + 1) * h.checkpointFrames;
        if (h.checkpointKept[c] && at <= frame && at > from) {
            slot = HistorySlot(kFirstCheckpointSlot + c);
            from = at;
        }
    }
    if (h.marked >= 0 && h.marked <= frame && h.marked > from) {
        slot = kMarkSlot;
        from = h.marked;
    }
    returnToHistory(slot);
    h.stepped = from;
    h.onHistory = true;
}

}  // namespace

// Far beyond any show, and still exact in a double.
constexpr double kLastShowFrame = 9007199254740992.0;  // 2^53

double showFrameTime(int64_t frame, double framesPerSecond) { return double(frame) / framesPerSecond; }

int64_t showFramesBefore(double time, double framesPerSecond) {
    // The estimate is off by at most one either way; the loops settle it on the times
    // showFrameTime itself gives.
    int64_t frame = int64_t(std::clamp(std::floor(time * framesPerSecond), 0.0, kLastShowFrame));
    while (frame > 0 && showFrameTime(frame - 1, framesPerSecond) >= time) --frame;
    while (showFrameTime(frame, framesPerSecond) < time) ++frame;
    return frame;
}

void startSimulationHistory(double framesPerSecond, int checkpoints) {
    history = SimulationHistory{};
    history.framesPerSecond = framesPerSecond;
    history.checkpointFrames = std::max<int64_t>(1, std::llround(kCheckpointSeconds * framesPerSecond));
    history.checkpoints = std::clamp(checkpoints, 0, kMostCheckpoints);
    makeSimulationStateSlots(kFirstCheckpointSlot + history.checkpoints);
    keepHistory(kStartSlot);
}

void seekSimulations(double time) {
    SimulationHistory& h = history;
    if (!(h.framesPerSecond > 0)) return;  // no history started
    takeDrawnFrame();
    const int64_t frame = showFramesBefore(time, h.framesPerSecond);
    if (!h.onHistory || frame < h.stepped) returnToHistoryBefore(frame);
    while (h.stepped < frame) {
        stepSimulations(showFrameTime(h.stepped, h.framesPerSecond));
        ++h.stepped;
        passCheckpoint();
    }
    if (h.marked != frame) {
        keepHistory(kMarkSlot);
        h.marked = frame;
    }
    h.sought = frame;
    h.soughtOnGrid = showFrameTime(frame, h.framesPerSecond) == time;
}

void leaveSimulationHistory() {
    if (!(history.framesPerSecond > 0)) return;
    takeDrawnFrame();
    history.onHistory = false;
}

void forgetSimulationHistoryFrom(double time) {
    SimulationHistory& h = history;
    if (!(h.framesPerSecond > 0)) return;
    takeDrawnFrame();
    // The state after m frames has stepped the frames 0 .. m - 1: it stands while m <= first.
    const int64_t first = showFramesBefore(time, h.framesPerSecond);
    if (h.stepped > first) h.onHistory = false;
    if (h.marked > first) h.marked = -1;
    for (int c = 0; c < h.checkpoints; ++c)
        if ((c + 1) * h.checkpointFrames > first) h.checkpointKept[c] = false;
}
