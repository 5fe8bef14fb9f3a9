/*
 * Times GL work as wall and process CPU time, takes medians, parses the options the timing tools
 * share and opens their window. measure brackets work with glFinish on both sides, and median
 * reduces each field of its runs separately.
 */
#include "timing_costs.h"

#include "gpu/window.h"
#include "platform/gl.h"
#include "runtime/console.h"
#include "scenes/show.h"
#include "view/camera.h"
#include "view/frame_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Counts CPU time of every thread in the process, driver threads included, in milliseconds.
double cpuNowMs() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

}  // namespace

Cost measure(const std::function<void()>& work) {
    // Finishing first keeps earlier queued GPU work out of this cost; the second finish makes
    // work's own commands count.
    glFinish();
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = cpuNowMs();
    work();
    glFinish();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
            cpuNowMs() - cpu};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Values must not be empty; an even count takes the upper middle, so {1,2,3,4} gives 3.
    return values[values.size() / 2];
}

Cost median(const std::vector<Cost>& costs) {
    std::vector<double> wall, cpu;
    for (const Cost& c : costs) {
        wall.push_back(c.wallMs);
        cpu.push_back(c.cpuMs);
    }
    return {median(wall), median(cpu)};
}

bool readTimingOption(int argc, char** argv, int* i, TimingOptions* options) {
    // A name needs a following value, so the last argument is never read as an option.
    if (*i + 1 >= argc) return false;
    const char* name = argv[*i];
    const char* value = argv[*i + 1];
    if (!std::strcmp(name, "--size")) {
        int width = 0, height = 0;
        // "1920x1080" stores 1920 and 1080; "0x720" or "wide" returns false and leaves options as
        // they were.
        if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return false;
        options->width = width;
        options->height = height;
    } else if (!std::strcmp(name, "--time")) {
        options->seconds = std::atof(value);
    } else if (!std::strcmp(name, "--frames")) {
        // Zero or negative counts, such as "-3", become 1.
        options->frames = std::max(1, std::atoi(value));
    } else {
        return false;
    }
    // Steps onto the value so the caller's loop increment moves past it.
    ++*i;
    return true;
}

void openTimingWindow(int width, int height) {
    initConsoleStreams();
    showWindow = createWindow(width, height, kWindowed);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    buildCameraKeys();
    startUpFrame(width, height);
    frameState.aspect = float(width) / float(height);
}
