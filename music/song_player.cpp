// The whole-song render, the audio device and the music clock.
#include "music/song_player.h"

#include "music/mixer.h"
#include "music/module.h"
#include "music/module_loader.h"
#include "music/song_source.h"
#include "music/stretch.h"
#include "platform/platform.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <cstring>

namespace {

constexpr int kFrameBytes = 8;
constexpr uint32_t kBytesPerSecond = kSongRate * kFrameBytes;

float* songBuffer;
int songFrames;

}  // namespace

int64_t grownSongCapacity(int64_t capacity, int64_t used, int64_t blockBytes) {
    return used + blockBytes > capacity ? capacity + kSongStepBytes : capacity;
}

double devicePositionSeconds(uint32_t unit, uint32_t count) {
    switch (unit) {
        case kPositionMilliseconds: return count * 0.001;
        case kPositionSamples: return double(count) / kSongRate;
        case kPositionBytes: return double(count) / kBytesPerSecond;
        default: return 0.0;
    }
}

float* renderModule(const unsigned char* bytes, int size, int* frames) {
    if (!bytes || size < 1 || bytes[0] < 1 || bytes[0] > size) return nullptr;
    const int headerLength = bytes[0];
    setSongSource(bytes + headerLength, size - headerLength);
    memoryStreamCallbacks();
    initMixer(kSongRate);
    Module* module = loadModule();
    if (!module) return nullptr;
    if (!importGmSamples(module, bytes) || !startModule(module)) {
        freeModule(module);
        return nullptr;
    }

    int64_t capacity = kSongStepBytes;
    int64_t used = 0;
    auto* buffer = static_cast<unsigned char*>(memAlloc(size_t(capacity)));
    // A song that never runs past its last order (a jump back on every pass) stops here.
    const int64_t limit = int64_t(kMaxSongSeconds) * kBytesPerSecond;
    while (buffer && module->loopCount == 0 && used < limit) {
        const RenderedBlock block = renderBlock();
        const int64_t blockBytes = int64_t(block.count) * kFrameBytes;
        const int64_t grown = grownSongCapacity(capacity, used, blockBytes);
        if (grown != capacity) {
            auto* larger = static_cast<unsigned char*>(memRealloc(buffer, size_t(grown)));
            if (!larger) break;
            buffer = larger;
            capacity = grown;
        }
        std::memcpy(buffer + used, block.frames, size_t(blockBytes));
        used += blockBytes;
    }
    if (module->loopCount == 0)
        printMessage("The song does not end within %d seconds: its render stops there", kMaxSongSeconds);
    freeModule(module);
    if (!buffer) return nullptr;
    *frames = int(used / kFrameBytes);
    return reinterpret_cast<float*>(buffer);
}

void renderSong() {
    int size = 0;
    const unsigned char* bytes = findEmbeddedFile("song.bin", &size);
    int frames = songFrames;
    float* rendered = renderModule(bytes, size, &frames);
    if (!rendered) printMessage("song.bin could not be loaded: the show runs without its music");
    songBuffer = stretchSong(rendered, frames, kSongStretch, &songFrames);
    memFree(rendered);

    const char* reason = "";
    if (!plat_audio_open(&reason)) {
        printMessage("The audio device could not be opened (%s)", reason);
        plat_exit(1);
    }
}

void startSongPlayback() { plat_audio_play(songBuffer, songFrames); }

void seekSongPlayback(double seconds) { plat_audio_seek(int64_t(seconds * kSongRate + 0.5)); }

void pauseSongPlayback(bool paused) { plat_audio_pause(paused); }

const float* soundtrackSamples(int* frames) {
    *frames = songBuffer ? songFrames : 0;
    return songBuffer;
}

double songPositionSeconds() {
    int64_t samples = 0;
    if (!plat_audio_position_samples(&samples)) return -1.0;
    return devicePositionSeconds(kPositionSamples, uint32_t(samples));
}
