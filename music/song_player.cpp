// The whole-song render, the audio device and the music clock.
#include "music/song_player.h"

#include "music/mixer.h"
#include "music/music_clock.h"
#include "music/module.h"
#include "music/module_loader.h"
#include "music/song_source.h"
#include "music/stretch.h"
#include "platform/platform.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <cstring>
#include <thread>

namespace {

// Renders the embedded song container into a buffer of stereo float frames (8 bytes each) by
// driving the mixer block by block, stretches it on a thread of its own, then hands it to the
// audio device and keeps a music clock beside it. songBuffer and songFrames are written by that
// thread, so startSongRender, then finishSongRender, must both run before playback or
// soundtrackSamples. Once playing, the clock follows the device's position and, once the device
// stops answering, the system counter.
constexpr int kFrameBytes = 8;
constexpr uint32_t kBytesPerSecond = kSongRate * kFrameBytes;

float* songBuffer;
int songFrames;
bool playing;
MusicClock musicClock;
std::thread stretching;  // the stretch of a started render, until finishSongRender

double counterSeconds() { return double(plat_counter()) / double(plat_counter_frequency()); }

}  // namespace

// Grows by one step only when the block would not fit: capacity 3,528,000, used 3,500,000 and a
// 40,000-byte block give 3,540,000 > capacity, so 7,056,000.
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
    // The first byte is the header's length, counting itself; the module starts right after it,
    // and importGmSamples reads the same header as its range table.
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
    // The limit is 120 × 352,800 = 42,336,000 bytes; loopCount turns nonzero once the song has
    // played past its last order.
    while (buffer && module->loopCount == 0 && used < limit) {
        const RenderedBlock block = renderBlock();
        const int64_t blockBytes = int64_t(block.count) * kFrameBytes;
        const int64_t grown = grownSongCapacity(capacity, used, blockBytes);
        if (grown != capacity) {
            auto* larger = static_cast<unsigned char*>(memRealloc(buffer, size_t(grown)));
            // A failed grow keeps the frames rendered so far; the song is cut short rather than
            // lost.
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
    // Null here only when the first allocation failed.
    if (!buffer) return nullptr;
    *frames = int(used / kFrameBytes);
    return reinterpret_cast<float*>(buffer);
}

void startSongRender() {
    int size = 0;
    const unsigned char* bytes = findEmbeddedFile("song.bin", &size);
    // Starts from songFrames so that a failed render, which leaves frames untouched, still hands
    // the thread a defined count.
    int frames = songFrames;
    float* rendered = renderModule(bytes, size, &frames);
    if (!rendered) printMessage("song.bin could not be loaded: the show runs without its music");
    // The stretch reads only `rendered` and writes only the soundtrack: nothing else of the
    // program's state, so the start-up goes on beside it. One thread: the other core is the
    // start-up's (the result is the same on any number).
    stretching = std::thread([rendered, frames] {
        songBuffer = stretchSongWith(rendered, frames, kSongStretch, &songFrames, StretchOptions{1, true});
        memFree(rendered);
    });
}

void finishSongRender() {
    // The joinable check lets this run when no render was started or it was already joined.
    if (stretching.joinable()) stretching.join();
    const char* reason = "";
    if (!plat_audio_open(&reason)) fatalError("The audio device could not be opened (%s)", reason);
}

void renderSong() {
    startSongRender();
    finishSongRender();
}

void startSongPlayback() {
    plat_audio_play(songBuffer, songFrames);
    musicClock = MusicClock{};
    musicClockStart(&musicClock, 0.0, counterSeconds());
    playing = true;
}

void seekSongPlayback(double seconds) {
    // Rounds to the nearest frame; the device gets the unclamped frame, while the clock is clamped
    // to 0..songFrames.
    const int64_t frame = int64_t(seconds * kSongRate + 0.5);
    plat_audio_seek(frame);
    musicClockStart(&musicClock, double(frame < 0 ? 0 : frame > songFrames ? songFrames : frame) / kSongRate,
                    counterSeconds());
}

void pauseSongPlayback(bool paused) {
    plat_audio_pause(paused);
    musicClockPause(&musicClock, paused, counterSeconds());
}

const float* soundtrackSamples(int* frames) {
    *frames = songBuffer ? songFrames : 0;
    return songBuffer;
}

double songPositionSeconds() {
    int64_t samples = 0;
    const bool answered = plat_audio_position_samples(&samples);
    // Before playback the device's position is returned as it stands, or -1.0 when it does not
    // answer.
    if (!playing) return answered ? devicePositionSeconds(kPositionSamples, uint32_t(samples)) : -1.0;
    // The earlier state is kept so that the message below is printed once, at the moment the clock
    // goes from the device to the timer.
    const bool lost = musicClock.lost;
    const double seconds =
        musicClockRead(&musicClock, answered, devicePositionSeconds(kPositionSamples, uint32_t(samples)), counterSeconds());
    if (musicClock.lost && !lost)
        printMessage("The audio device stopped answering at %d ms of the music (%s): the clock goes on from the "
                     "system timer, without sound",
                     int(seconds * 1000.0), plat_last_error());
    return seconds;
}
