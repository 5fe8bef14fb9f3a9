// timing_costs.h: what the timing programs share: the cost of a piece of GL work, medians,
// and the options every one of them takes.
//
//   Cost                   wall and process CPU time in milliseconds. CPU time counts every
//                          driver thread; on a shared machine it moves much less than the wall
//                          time, so it is the steadier figure to compare two builds by.
//   measure(work)          runs work between two glFinish calls: what was queued before is
//                          not counted, what work queues is.
//   median(costs)          the median wall time and, apart, the median CPU time (costs not empty).
//   median(values)         the median of plain values (not empty).
//   readTimingOption(argc, argv, &i, &options)  when argv[i] is --size WxH, --time T or
//                          --frames N (at least 1) with its value, stores it, steps i onto the
//                          value and returns true; otherwise false and nothing changes.
//   openTimingWindow(width, height)  the console streams, the show's window at that size
//                          with depth testing as the show draws, the camera keys and the
//                          frame's targets, and frameState.aspect.
#pragma once
#include <functional>
#include <vector>

struct Cost {
    double wallMs, cpuMs;
};

struct TimingOptions {
    int width, height, frames;
    double seconds;
};

Cost measure(const std::function<void()>& work);
Cost median(const std::vector<Cost>& costs);
double median(std::vector<double> values);
bool readTimingOption(int argc, char** argv, int* i, TimingOptions* options);
void openTimingWindow(int width, int height);
