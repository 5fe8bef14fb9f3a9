// adaptive_size.h: the render size chosen to hold a frame rate: frame times in, rows out.
//
// A frame's cost follows its pixels, so the rows that fit a time follow the square root of
// the time ratio. The controller looks at the median of the latest frame times drawn at the
// current size (a single slow frame, a stall or a late compile, moves no median):
//   - slower than kSlowShare of the budget over kShrinkFrames frames or more: down to the
//     rows that take kAimShare of it, at once (a slow machine finds its size in a few frames);
//   - faster than kFastShare of it over a full kFrameWindow: up toward the rows that take
//     kAimShare, at most by kMostGrowth at a time, and never again to a size found too slow
//     within the latest kCeilingFrames frames;
//   - in between it holds: the gap between the shares is the hysteresis that keeps it from
//     hunting.
// Rows move in steps of kRowStep (a 16:9 width then is a multiple of 64) and stay within
// [minRows, maxRows]; the bounds themselves are reachable even off the steps.
//
//   startAdaptiveSize(settings, rows)  a controller at `rows` (clamped to the bounds).
//   adaptRenderRows(&a, seconds)  the frame just drawn at a.rows took `seconds`: the rows
//                     for the next frame (a.rows is updated). A non-finite or negative time
//                     counts as nothing.
//   forgetFrameTimes(&a)  the frame times held so far tell nothing of the frames to come (a
//                     cut to another scene): the next frames are judged on their own, so a
//                     heavier scene shrinks the size after kShrinkFrames of its frames
//                     rather than once its frames are the median of the window.
//   estimateRows(settings, rows, seconds)  the rows a frame takes kAimShare of the budget
//                     at, when one at `rows` took `seconds`: on the steps, within the bounds.
// Pure arithmetic: no clock, no GL; the host feeds it its frame times.
#pragma once

constexpr int kFrameWindow = 9;
constexpr int kShrinkFrames = 3;
constexpr int kRowStep = 36;
constexpr int kCeilingFrames = 150;
constexpr double kSlowShare = 1.15;
constexpr double kFastShare = 0.7;
constexpr double kAimShare = 0.85;
constexpr double kMostGrowth = 1.25;

struct AdaptiveSizeSettings {
    double budgetSeconds;  // the frame time to hold: 1/30 s by default
    int minRows;
    int maxRows;
};

struct AdaptiveSize {
    AdaptiveSizeSettings settings;
    int rows;
    double times[kFrameWindow];  // the latest frame times at `rows`, oldest first
    int count;                   // how many of them are held
    int ceilingRows;             // a size found too slow lately (0: none)
    int framesSinceCeiling;
};

AdaptiveSize startAdaptiveSize(const AdaptiveSizeSettings& settings, int rows);
int adaptRenderRows(AdaptiveSize* a, double seconds);
void forgetFrameTimes(AdaptiveSize* a);
int estimateRows(const AdaptiveSizeSettings& settings, int rows, double seconds);
