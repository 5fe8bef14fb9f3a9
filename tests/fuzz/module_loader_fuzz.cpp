// Fuzzes the song chain: the input is a whole song container ("song.bin" layout). It is
// loaded through the song stream, its bank samples imported (from a zero bank: the
// platform's file read below opens nothing), started and mixed for a bounded number of
// blocks. The sanitizers catch any read or write outside the module's buffers; the render
// bound keeps every input finite, and a module must then free cleanly.
#include "music/mixer.h"
#include "music/module.h"
#include "music/module_loader.h"
#include "music/song_source.h"
#include "platform/platform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The platform's file services the chain reaches: no bank file (the bank stays zero); the
// console is silent_console.cpp's.
bool plat_read_file(const char*, void*, size_t, size_t*) { return false; }
const char* plat_executable_dir() { return "./"; }
const char* plat_opened_path() { return ""; }

namespace {
constexpr int kBlocks = 24;  // half a second of song
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20) || data[0] < 1 || data[0] > size) return 0;
    setSongSource(data + data[0], int32_t(size - data[0]));
    memoryStreamCallbacks();
    if (!initMixer(44100)) __builtin_trap();
    Module* module = loadModule();
    if (!module) return 0;
    if (importGmSamples(module, data) && startModule(module)) {
        for (int b = 0; b < kBlocks && module->loopCount < 4; ++b) {
            const RenderedBlock block = renderBlock();
            for (int i = 0; i < 2 * block.count; ++i)
                if (!(std::fabs(block.frames[i]) <= 1.0f)) __builtin_trap();  // clamped, never NaN
        }
    }
    if (!freeModule(module)) __builtin_trap();
    return 0;
}
