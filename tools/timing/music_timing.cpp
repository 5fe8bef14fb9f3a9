// vesmarika-music-timing: the song render of a 36-second, 26-channel module, as the show
// does it at start-up (Google Benchmark), run by hand, for example
//   build/tools/timing/vesmarika-music-timing --benchmark_repetitions=9
#include "music/song_player.h"
#include "music_timing_song.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

namespace {

void renderTimingSong(benchmark::State& state) {
    const std::vector<uint8_t> bytes = writeSong(timingSong());
    int frames = 0;
    for (auto _ : state) {
        float* buffer = renderModule(bytes.data(), int(bytes.size()), &frames);
        benchmark::DoNotOptimize(buffer);
        memFree(buffer);
    }
    state.counters["frames"] = frames;
    state.counters["seconds"] = frames / 44100.0;
}

BENCHMARK(renderTimingSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
