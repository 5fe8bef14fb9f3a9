// The song render of a 36-second, 26-channel module, as the show does it at start-up.
#include "music/song_player.h"
#include "music_bench_song.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

namespace {

void renderBenchSong(benchmark::State& state) {
    const std::vector<uint8_t> bytes = writeSong(benchSong());
    int frames = 0;
    for (auto _ : state) {
        float* buffer = renderModule(bytes.data(), int(bytes.size()), &frames);
        benchmark::DoNotOptimize(buffer);
        memFree(buffer);
    }
    state.counters["frames"] = frames;
    state.counters["seconds"] = frames / 44100.0;
}

BENCHMARK(renderBenchSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
