#include "music/stretch.h"

#include "music/gain_envelope.h"
#include "music/stretch_layout.h"
#include "music/stretch_window.h"
#include "music/three_band_eq.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double kEqLowHz = 880.0;
constexpr double kEqHighHz = 5000.0;
constexpr double kEqRate = 44100.0;
constexpr double kEqHighGain = 1.5;
constexpr int kSlotsPerThread = 4;  // room for a helper that the OS pauses for a while
constexpr int kWindowValues = 2 * kWindowFrames;
constexpr int kGroupValues = kWindowLanes * kWindowValues;

// The overlap-add and the finishing of every output frame, in window order.
struct Finisher {
    double compensation[kHalfWindowFrames];
    float carry[kWindowFrames];  // second half of the last window folded, interleaved
    StereoEq eq;
    GainEnvelope envelope;
    float* out;
    int outFrames;
};

void initFinisher(Finisher* f, float* out, int outFrames) {
    fillCrossfadeCompensation(f->compensation);
    for (float& c : f->carry) c = 0.0f;
    initThreeBandEq(&f->eq, kEqLowHz, kEqHighHz, kEqRate);
    f->eq.highGain = StereoSample{kEqHighGain, kEqHighGain};
    f->envelope = GainEnvelope{};
    f->out = out;
    f->outFrames = outFrames;
}

// Adds the first half of window w onto the second half of its predecessor (both
// interleaved) and finishes those frames: level correction, equaliser, envelope.
inline __attribute__((always_inline)) void foldWindow(Finisher* f, int window, const float* samples,
                                                      const float* previous) {
    double gains[kHalfWindowFrames];
    nextEnvelopeGains(&f->envelope, f->outFrames, gains, kHalfWindowFrames);
    StereoEq eq = f->eq;  // a local copy keeps the filter states in registers
    const int64_t base = int64_t(window) * kHalfWindowFrames;
    const int count = int(std::min<int64_t>(kHalfWindowFrames, std::max<int64_t>(0, f->outFrames - base)));
    float* out = f->out + 2 * std::min<int64_t>(base, f->outFrames);
    for (int k = 0; k < kHalfWindowFrames; ++k) {
        const StereoSample sum =
            StereoSample{previous[2 * k], previous[2 * k + 1]} + StereoSample{samples[2 * k], samples[2 * k + 1]};
        const StereoSample y = gains[k] * processThreeBandEq(&eq, f->compensation[k] * sum);
        if (k < count) {
            out[2 * k] = float(y[0]);
            out[2 * k + 1] = float(y[1]);
        }
    }
    f->eq = eq;
}

// foldWindow with fused multiply-adds where the processor has them: the equaliser's
// chains are latency-bound, and this runs on the one thread that folds.
__attribute__((target("avx2,fma"), flatten)) void foldWindowFused(Finisher* f, int window, const float* samples,
                                                                  const float* previous) {
    foldWindow(f, window, samples, previous);
}

__attribute__((flatten)) void foldWindowPlain(Finisher* f, int window, const float* samples, const float* previous) {
    foldWindow(f, window, samples, previous);
}

using FoldFunction = void (*)(Finisher*, int, const float*, const float*);

// The frames after the last window have only that window: they keep their raw sum.
void storeLastHalf(Finisher* f, int windows) {
    const int64_t base = int64_t(windows) * kHalfWindowFrames;
    for (int k = 0; k < kHalfWindowFrames && base + k < f->outFrames; ++k) {
        f->out[2 * (base + k)] = f->carry[2 * k];
        f->out[2 * (base + k) + 1] = f->carry[2 * k + 1];
    }
}

// Groups of eight windows are computed in any order by every thread into a ring of slots
// and folded in order by the calling thread, which computes groups itself while it waits.
struct WindowQueue {
    const StretchLayout* layout;
    StretchSource source;
    const PhaseTable* phases;
    int groups;
    int slotCount;
    float* slots;                // slotCount groups of 8 * 12000 floats
    std::vector<int> slotGroup;  // the finished group a slot holds, -1 when free
    int nextGroup = 0;
    int foldedGroups = 0;
    std::mutex mutex;
    std::condition_variable changed;
};

float* slotOf(WindowQueue* q, int group) { return q->slots + size_t(group % q->slotCount) * kGroupValues; }

void computeGroup(WindowQueue* q, WindowTransform* transform, int group) {
    float* out = slotOf(q, group);
    const int first = group * kWindowLanes;
    int64_t starts[kWindowLanes];
    int rows[kWindowLanes];
    // Rows past the read limit and windows past the end of the song stay silent; both
    // come only after every window that reads the song.
    int count = 0;
    while (count < kWindowLanes && windowIsFilled(*q->layout, first + count) &&
           windowStart(*q->layout, first + count) < q->source.valueCount) {
        starts[count] = windowStart(*q->layout, first + count);
        rows[count] = (first + count) % kWindowsPerBatch;
        ++count;
    }
    if (count > 0) {
        // The inverse pass of a batch is told the read position after the batch, plus one.
        const int batch = first / kWindowsPerBatch;
        const int reverse = int(windowStart(*q->layout, (batch + 1) * kWindowsPerBatch)) + 1;
        transformWindows(transform, q->source, starts, rows, count, reverse, q->phases, out);
    }
    for (int i = count * kWindowValues; i < kGroupValues; ++i) out[i] = 0.0f;
}

// Claims the next group if its slot is free; -1 otherwise. Called with the lock held.
int claimGroup(WindowQueue* q) {
    if (q->nextGroup >= q->groups || q->nextGroup >= q->foldedGroups + q->slotCount) return -1;
    return q->nextGroup++;
}

void computeClaimed(WindowQueue* q, WindowTransform* transform, int group, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    computeGroup(q, transform, group);
    lock.lock();
    q->slotGroup[size_t(group % q->slotCount)] = group;
    q->changed.notify_all();
}

void workGroups(WindowQueue* q, WindowTransform* transform) {
    std::unique_lock<std::mutex> lock(q->mutex);
    while (q->nextGroup < q->groups) {
        const int group = claimGroup(q);
        if (group < 0)
            q->changed.wait(lock);
        else
            computeClaimed(q, transform, group, lock);
    }
}

void foldAllGroups(WindowQueue* q, WindowTransform* transform, Finisher* finisher) {
    const FoldFunction fold = laneIsa() == LaneIsa::plain ? foldWindowPlain : foldWindowFused;
    for (int group = 0; group < q->groups; ++group) {
        const size_t slot = size_t(group % q->slotCount);
        {
            std::unique_lock<std::mutex> lock(q->mutex);
            while (q->slotGroup[slot] != group) {
                const int claimed = claimGroup(q);
                if (claimed < 0)
                    q->changed.wait(lock);
                else
                    computeClaimed(q, transform, claimed, lock);
            }
        }
        // Inside a group the predecessor's second half is still in the slot; the group's
        // last one is kept aside before the slot goes back to the workers.
        const float* windows = slotOf(q, group);
        for (int i = 0; i < kWindowLanes; ++i) {
            const float* previous = i == 0 ? finisher->carry : windows + size_t(i - 1) * kWindowValues + kWindowFrames;
            fold(finisher, group * kWindowLanes + i, windows + size_t(i) * kWindowValues, previous);
        }
        std::copy_n(windows + size_t(kWindowLanes - 1) * kWindowValues + kWindowFrames, kWindowFrames,
                    finisher->carry);
        std::lock_guard<std::mutex> lock(q->mutex);
        q->slotGroup[slot] = -1;
        q->foldedGroups = group + 1;
        q->changed.notify_all();
    }
}

int threadCount(int requested) {
    if (requested > 0) return requested;
    const int cores = int(std::thread::hardware_concurrency());
    return cores > 0 ? cores : 1;
}

// Runs every window through the transforms on `threads` threads and folds them into out.
bool runWindows(const StretchLayout& layout, StretchSource source, const PhaseTable* phases, int threads,
                Finisher* finisher) {
    WindowQueue q;
    q.layout = &layout;
    q.source = source;
    q.phases = phases;
    static_assert(kWindowsPerBatch % kWindowLanes == 0, "a group never spans two batches");
    q.groups = layout.windows / kWindowLanes;
    q.slotCount = kSlotsPerThread * threads;
    q.slotGroup.assign(size_t(q.slotCount), -1);
    q.slots = static_cast<float*>(memAlloc(sizeof(float) * size_t(q.slotCount) * kGroupValues));
    std::vector<WindowTransform*> transforms;
    bool ready = q.slots != nullptr;
    for (int i = 0; i < threads && ready; ++i) {
        transforms.push_back(newWindowTransform());
        ready = transforms.back() != nullptr;
    }
    if (ready) {
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i) helpers.emplace_back(workGroups, &q, transforms[size_t(i)]);
        foldAllGroups(&q, transforms[0], finisher);
        for (std::thread& helper : helpers) helper.join();
    }
    for (WindowTransform* t : transforms) freeWindowTransform(t);
    memFree(q.slots);
    return ready;
}

}  // namespace

float* stretchSongWith(const float* input, int frames, float stretch, int* outFrames, StretchOptions options) {
    *outFrames = 0;
    StretchLayout layout;
    if (!planStretch(frames, stretch, &layout)) return nullptr;
    const int threads = threadCount(options.threads);
    auto* out = static_cast<float*>(memAllocZeroed(2 * size_t(layout.outputFrames), sizeof(float)));
    plat_advise_large_block(out, sizeof(float) * 2 * size_t(layout.outputFrames));
    auto* finisher = static_cast<Finisher*>(memAlloc(sizeof(Finisher)));
    PhaseTable phases{};
    if (options.randomPhase && out && finisher) {
        int64_t first, last;
        const int lastBatchReverse = int(windowStart(layout, layout.windows)) + 1;
        phaseArgumentRange(int(windowStart(layout, kWindowsPerBatch)) + 1, lastBatchReverse, &first, &last);
        phases = buildPhaseTable(first, last, threads);
    }
    bool done = out && finisher && (!options.randomPhase || phases.cosSin);
    if (done) {
        initFinisher(finisher, out, layout.outputFrames);
        const StretchSource source{input, 2 * int64_t(layout.inputFrames)};
        done = runWindows(layout, source, options.randomPhase ? &phases : nullptr, threads, finisher);
        if (done) storeLastHalf(finisher, layout.windows);
    }
    freePhaseTable(&phases);
    memFree(finisher);
    if (!done) {
        memFree(out);
        return nullptr;
    }
    *outFrames = layout.outputFrames;
    return out;
}

float* stretchSong(const float* input, int frames, float stretch, int* outFrames) {
    return stretchSongWith(input, frames, stretch, outFrames, StretchOptions{0, true});
}
