// vesmarika-stretch-timing: the soundtrack stretch at the shipped song's length (1,580,592
// frames of noise), on one thread and on every core (Google Benchmark). Run by hand on a
// quiet machine (configured with -DVESMARIKA_BENCH=ON), for example
//   build/tools/timing/vesmarika-stretch-timing --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "music/stretch.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr int kSongFrames = 1580592;

const std::vector<float>& noiseSong() {
    static const std::vector<float> song = [] {
        std::vector<float> v(2 * size_t(kSongFrames));
        uint32_t state = 1;
        for (float& x : v) {
            state = state * 1664525u + 1013904223u;
            x = float(int32_t(state)) * (0.5f / 2147483648.0f);
        }
        return v;
    }();
    return song;
}

void stretchWholeSong(benchmark::State& state) {
    const std::vector<float>& song = noiseSong();
    const StretchOptions options{int(state.range(0)), true};
    for (auto _ : state) {
        int frames = 0;
        float* out = stretchSongWith(song.data(), kSongFrames, 8.0f, &frames, options);
        benchmark::DoNotOptimize(out);
        memFree(out);
    }
}

BENCHMARK(stretchWholeSong)
    ->Arg(1)
    ->Arg(int(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
