// vesmarika-soundtrack OUT.wav: the show's soundtrack as a WAV file.
//
// Renders the embedded song with the show's own player (the sound bank is searched the
// way the show searches it: drivers/gm.dls from the current directory, then from the
// program's directory), stretches it exactly as the show does and writes the result as
// 44,100 Hz 32-bit float stereo. Prints the frame counts and what each step took.
#include "music/fingerprint.h"
#include "music/song_player.h"
#include "music/stretch.h"
#include "music/wav_writer.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printUsage(std::FILE* out, const char* program) {
    std::fprintf(out, "usage: %s OUT.wav\n", program);
}

}  // namespace

int main(int argc, char** argv) {
    initConsoleStreams();
    // The one argument is the file to write; anything that starts with '-' is an option, so
    // "--help" never becomes a 120 MB file of that name (a file whose name starts with '-'
    // is given as ./-name.wav).
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (help) {
        printUsage(stdout, argv[0]);
        std::printf("\nWrites the show's soundtrack to OUT.wav as 44,100 Hz 32-bit float stereo.\n"
                    "Exit codes: 0 written, 1 the stretch or the write failed, 2 bad arguments.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        printUsage(stderr, argv[0]);
        return 2;
    }
    int size = 0;
    const unsigned char* bytes = findEmbeddedFile("song.bin", &size);

    auto start = std::chrono::steady_clock::now();
    int songFrames = 0;
    float* song = renderModule(bytes, size, &songFrames);
    if (!song) std::printf("song.bin could not be loaded: the soundtrack is the stretch of silence\n");
    const uint32_t renderFingerprint =
        song ? fingerprintBytes(reinterpret_cast<const unsigned char*>(song), sizeof(float) * 2 * size_t(songFrames)) : 0;
    std::printf("song render: %d frames (%.2f s of music, fingerprint %08X) in %.3f s\n", songFrames,
                songFrames / double(kSongRate), unsigned(renderFingerprint), secondsSince(start));

    start = std::chrono::steady_clock::now();
    int soundtrackFrames = 0;
    float* soundtrack = stretchSong(song, songFrames, kSongStretch, &soundtrackFrames);
    memFree(song);
    if (!soundtrack) {
        std::fprintf(stderr, "the stretch failed\n");
        return 1;
    }
    std::printf("stretch: %d frames (%.2f s) in %.3f s\n", soundtrackFrames, soundtrackFrames / double(kSongRate),
                secondsSince(start));

    start = std::chrono::steady_clock::now();
    if (!writeFloatWav(argv[1], soundtrack, soundtrackFrames, 2, kSongRate)) return 1;
    std::printf("WAV: %s in %.3f s\n", argv[1], secondsSince(start));
    return 0;
}
