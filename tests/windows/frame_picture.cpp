// vesmarika_frame_picture: the show's frames at chosen times, drawn as the scene picture
// tests draw them (a 160 x 90 window, the random generator seeded with 0, the tracks
// playing, one frame a time in the order given, the scene the tracks pick), written as
// binary PPM files. Built for Linux and for Windows from this one source, so that a
// picture drawn under Wine can be held against the same frame drawn on Linux.
//
//   vesmarika_frame_picture render PREFIX T...   writes PREFIX_T.ppm for each show time T
//   vesmarika_frame_picture compare A.ppm B.ppm  prints how far B lies from A; exit 0
//       within the thumbnail tolerance of the picture tests, 1 beyond it, when A is dark
//       (two dark pictures prove nothing) or when a file cannot be read
#include "host/module_initialisers.h"
#include "gpu/window.h"
#include "picture_difference.h"
#include "window_rgb.h"
#include "platform/gl.h"
#include "runtime/console.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "sync/sync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr double kDarkestMean = 8.0;  // of 255: below it a picture shows next to nothing

bool writePpm(const std::string& path, const std::vector<uint8_t>& rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return std::fclose(file) == 0 && written;
}

bool readPpm(const char* path, std::vector<uint8_t>* rgb) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    int width = 0, height = 0, levels = 0;
    const bool header = std::fscanf(file, "P6 %d %d %d", &width, &height, &levels) == 3 && levels == 255 &&
                        width == kWidth && height == kHeight && std::fgetc(file) == '\n';
    rgb->resize(size_t(kWidth) * kHeight * 3);
    const bool read = header && std::fread(rgb->data(), 1, rgb->size(), file) == rgb->size();
    std::fclose(file);
    return read;
}

int render(const char* prefix, char** times, int count) {
    initConsoleStreams();
    runModuleInitialisers();
    showWindow = createWindow(kWidth, kHeight, kWindowed);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    setRandomSeed(0);
    initSync();
    initShow(windowWidth, windowHeight);
    syncPlaybackFlag = 1;
    int result = 0;
    for (int i = 0; i < count && result == 0; ++i) {
        const double time = std::atof(times[i]);
        updateSyncVariables(time);
        renderScene(float(time));
        char path[512];
        std::snprintf(path, sizeof path, "%s_%g.ppm", prefix, time);
        if (!writePpm(path, readWindowRgb(kWidth, kHeight))) {
            std::fprintf(stderr, "vesmarika_frame_picture: cannot write %s\n", path);
            result = 1;
        }
    }
    system_cleanup();
    return result;
}

int compare(const char* first, const char* second) {
    std::vector<uint8_t> a, b;
    if (!readPpm(first, &a) || !readPpm(second, &b)) {
        std::fprintf(stderr, "vesmarika_frame_picture: cannot read %s and %s as %dx%d PPM pictures\n", first, second,
                     kWidth, kHeight);
        return 1;
    }
    const PictureDifference d = pictureDifference(b, a);
    const double level = pictureDifference(a, std::vector<uint8_t>(a.size(), 0)).mean;
    std::printf("%s: mean level %.1f; %s: mean difference %.3f, values off by more than %d: %.3f %%\n", first, level,
                second, d.mean, kThumbnailFarDifference, 100.0 * d.farShare);
    return level >= kDarkestMean && withinThumbnailTolerance(d) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "render") == 0) return render(argv[2], argv + 3, argc - 3);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: vesmarika_frame_picture render PREFIX T... | compare A.ppm B.ppm\n");
    return 2;
}
