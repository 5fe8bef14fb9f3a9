// vesmarika-capture: the show's own start-up and frames on a virtual clock, written out as
// PNG pictures and, through ffmpeg, as an MP4.
//
// The clock: show time t drives everything the audio device drives in the show (the sync
// tracks) and the performance counter too (realTime), and the random generator starts
// from a fixed seed, so the same command gives the same pixels. The window is opened at
// the capture size, which sizes every render target: small captures are cheap.
// Simulated content (wires, flocks) is where the show has it: before each captured frame
// the show's frames at the capture's rate are stepped without drawing, from the start
// (scenes/show.h, seekSimulations), so a frame's pixels depend only on its time and the
// rate, and a range renders exactly the frames a whole run would.
#include "app/module_initialisers.h"
#include "app/show_main.h"
#include "gpu/window.h"
#include "music/song_player.h"
#include "music/wav_writer.h"
#include "platform/gl.h"
#include "runtime/console.h"
#include "scenes/show.h"
#include "tools/programs/window_size_option.h"
#include "view/camera.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const kUsage =
    "usage: vesmarika-capture [--size WxH] (--time T [--time T ...] | --from A --to B) [--fps N]\n"
    "                         [--scene N] [--camera K] [--timings] [--out PATH] [--mp4 PATH] [--wav PATH] [--gl-debug]";

const char* const kHelp =
    "Renders the show at chosen times with a virtual clock and writes what the window shows.\n"
    "The frames are those of the show played at N frames a second from its start: the wires\n"
    "and the flock have moved through every frame before the first one captured (stepped\n"
    "without drawing), so a frame depends only on its time and N, and a range from A gives\n"
    "exactly the frames of a range from 0. Every clock of the show, its real time (the walk\n"
    "cycle, the flock's flicker) too, reads the captured time.\n"
    "\n"
    "  --size WxH     window and render size (default 1280x720)\n"
    "  --time T       one picture at show time T seconds; repeat for more, in any order\n"
    "  --from A --to B  the show's frames k / N from A up to, not including, B seconds\n"
    "  --fps N        frames per second of the show's history, of a range and of the MP4\n"
    "                 (default 30)\n"
    "  --scene N      draw scene N (0 to 7) whatever the scene_idx track says, e.g. the\n"
    "                 scenes the show never selects (1, 5, 7), from the start (its\n"
    "                 simulations step in every frame); everything else still follows the\n"
    "                 tracks at the captured times\n"
    "  --camera K     look through camera key K (0 to 32) with no offsets on every scene,\n"
    "                 whatever the camera tracks or the scene's own camera say; repeat for\n"
    "                 more keys: each time is then captured once through each key, in order\n"
    "                 (with --scene, for choosing the keys that frame a scene)\n"
    "  --timings      after each frame print \"timing: history H ms, scene S ms, post P ms\"\n"
    "                 (the steps of the history before the frame, the GL work of the scene\n"
    "                 and of the post chain, each waited for), and the medians of the scene\n"
    "                 and the post chain at the end\n"
    "  --out PATH     the PNG file for a single time, else (or when PATH is a folder) a\n"
    "                 folder that receives frame_00000.png, frame_00001.png, ... (created\n"
    "                 when missing)\n"
    "  --mp4 PATH     also an H.264 MP4 of the frames, through ffmpeg found on PATH; with\n"
    "                 --wav and a range it carries the soundtrack from A on\n"
    "  --wav PATH     the whole soundtrack as a 32-bit float stereo WAV file\n"
    "  --gl-debug     a debug GL context: every GL error the driver reports is printed as\n"
    "                 a line \"GL error: ...\", and their count at the end as \"GL errors: N\"\n"
    "  --help         this text\n"
    "\n"
    "Progress goes to standard error as one updating line when that is a terminal, else to\n"
    "standard output every twentieth of the frames.\n"
    "Exit codes: 0 done, 1 a write or ffmpeg failed, 2 bad arguments.\n";

constexpr double kMaxFrames = 1e6;
constexpr double kMaxSeconds = 3600;  // ten times the show: the history before a frame is stepped

struct Options {
    int width = 1280;
    int height = 720;
    std::vector<double> times;
    double from = NAN, to = NAN, fps = kHistoryFramesPerSecond;
    bool range = false;
    const char* out = nullptr;
    const char* mp4 = nullptr;
    const char* wav = nullptr;
    int scene = -1;  // -1: the scene scene_idx picks
    std::vector<int> cameras;       // --camera keys; none: the key cam_idx picks, with the offsets
    std::vector<int> frameCameras;  // the key of each captured frame, when cameras were given
    bool timings = false;
    bool glDebug = false;
};

[[noreturn]] void usageError(const char* problem, const char* argument = "") {
    std::fprintf(stderr, "vesmarika-capture: %s%s\n%s\n", problem, argument, kUsage);
    std::exit(2);
}

double parseSeconds(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end || errno || !(value >= 0 && value <= kMaxSeconds))
        usageError("not a time in seconds (0 to 3600): ", text);
    return value;
}

int parseIndex(const char* text, int last, const char* problem) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end || errno || value < 0 || value > last) usageError(problem, text);
    return int(value);
}

void parseSize(const char* text, Options* options) {
    if (!parseWindowSize(text, &options->width, &options->height)) usageError(kWindowSizeProblem, text);
}

Options parseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (!std::strcmp(option, "--help")) {
            std::printf("%s\n\n%s", kUsage, kHelp);
            std::exit(0);
        }
        if (!std::strcmp(option, "--timings")) {
            o.timings = true;
            continue;
        }
        if (!std::strcmp(option, "--gl-debug")) {
            o.glDebug = true;
            continue;
        }
        if (i + 1 >= argc) usageError("unknown option or missing value: ", option);
        const char* value = argv[++i];
        if (!std::strcmp(option, "--size")) parseSize(value, &o);
        else if (!std::strcmp(option, "--time")) o.times.push_back(parseSeconds(value));
        else if (!std::strcmp(option, "--from")) o.from = parseSeconds(value);
        else if (!std::strcmp(option, "--to")) o.to = parseSeconds(value);
        else if (!std::strcmp(option, "--fps")) {
            o.fps = parseSeconds(value);
            if (!(o.fps >= 1 && o.fps <= 1000)) usageError("frames per second must be 1 to 1000: ", value);
        } else if (!std::strcmp(option, "--scene")) o.scene = parseIndex(value, kSceneCount - 1, "not a scene index (0 to 7): ");
        else if (!std::strcmp(option, "--camera")) o.cameras.push_back(parseIndex(value, kCameraKeyCount - 1, "not a camera key (0 to 32): "));
        else if (!std::strcmp(option, "--out")) o.out = value;
        else if (!std::strcmp(option, "--mp4")) o.mp4 = value;
        else if (!std::strcmp(option, "--wav")) o.wav = value;
        else usageError("unknown option: ", option);
    }

    const bool range = !std::isnan(o.from) || !std::isnan(o.to);
    o.range = range;
    if (range && !o.times.empty()) usageError("--time and --from/--to cannot be mixed");
    if (range) {
        if (std::isnan(o.from) || std::isnan(o.to)) usageError("a range needs both --from and --to");
        if (!(o.to > o.from)) usageError("--to must be later than --from");
        // The show's own frames at this rate, so a range is a piece of one whole run.
        const int64_t first = showFramesBefore(o.from, o.fps);
        if (double(showFramesBefore(o.to, o.fps) - first) > kMaxFrames) usageError("too many frames in the range");
        for (int64_t k = first; showFrameTime(k, o.fps) < o.to; ++k) o.times.push_back(showFrameTime(k, o.fps));
    }
    if (!o.cameras.empty())  // every time once through each key
        for (double time : std::exchange(o.times, {}))
            for (int key : o.cameras) {
                o.times.push_back(time);
                o.frameCameras.push_back(key);
            }
    if (o.times.empty() && !o.wav) usageError("no time to capture: give --time or --from/--to");
    if (!o.times.empty() && !o.out && !o.mp4) usageError("nothing to write the frames to: give --out or --mp4");
    return o;
}

// Writes an 8-bit RGB picture; rows are given bottom-up, as GL reads them.
bool writePng(const char* path, const unsigned char* pixels, int width, int height, png_bytep* rows) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        for (int y = 0; y < height; ++y)
            rows[y] = const_cast<png_bytep>(pixels + size_t(height - 1 - y) * size_t(width) * 3);
        // The fastest deflate: at 320 x 180 the default level took a sixth of each frame's
        // time (10 ms of 65), for files only a fifth smaller.
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        png_write_image(png, rows);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

// ffmpeg reading raw RGB frames (top row first) from a pipe; started with an argument
// vector, never through a shell.
struct Encoder {
    pid_t pid = -1;
    int pipe = -1;
};

bool startEncoder(const Options& o, Encoder* encoder) {
    char size[32], rate[32];
    std::snprintf(size, sizeof size, "%dx%d", o.width, o.height);
    std::snprintf(rate, sizeof rate, "%.6g", o.fps);
    char start[32];
    std::snprintf(start, sizeof start, "%.6f", o.times.front());
    std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                     "-pix_fmt", "rgb24", "-video_size", size, "-framerate", rate, "-i", "pipe:0"};
    const bool sound = o.wav && o.range;
    if (sound) argv.insert(argv.end(), {"-ss", start, "-i", o.wav, "-map", "0:v", "-map", "1:a", "-c:a", "aac",
                                        "-shortest"});
    // H.264 in 4:2:0 wants even sides.
    argv.insert(argv.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p", o.mp4,
                             nullptr});
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int error = posix_spawnp(&encoder->pid, "ffmpeg", &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (error) {
        close(fds[1]);
        std::fprintf(stderr, "vesmarika-capture: ffmpeg could not be started (%s): no MP4 is written\n",
                     std::strerror(error));
        return false;
    }
    encoder->pipe = fds[1];
    return true;
}

bool writeAll(int fd, const unsigned char* bytes, size_t count) {
    while (count) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

bool finishEncoder(Encoder* encoder) {
    close(encoder->pipe);
    int status = 0;
    while (waitpid(encoder->pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// On a terminal, one line on standard error that each frame rewrites; otherwise a line on
// standard output every twentieth of the frames.
void printProgress(size_t done, size_t total, double time, double seconds) {
    const double perMinute = seconds > 0 ? 60.0 * double(done) / seconds : 0.0;
    const double left = done ? seconds * double(total - done) / double(done) : 0.0;
    if (isatty(2)) {
        std::fprintf(stderr, "\rframe %zu of %zu (show time %.3f s), %.0f frames a minute, %.0f s left  %s", done, total,
                     time, perMinute, left, done == total ? "\n" : "");
        return;
    }
    if (done != total && done % (total / 20 + 1) != 0) return;
    std::printf("frame %zu of %zu (show time %.3f s), %.0f frames a minute, %.0f s left\n", done, total, time, perMinute,
                left);
    std::fflush(stdout);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool isFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The virtual clock: the music time of the frame being drawn, which the show reads as its
// real time too.
double captureClock = 0;

struct Capture {
    Options options;
    bool folder;  // --out names the folder of numbered frames
    Encoder encoder;
    std::vector<unsigned char> pixels;   // the window, bottom row first
    std::vector<unsigned char> flipped;  // top row first, for ffmpeg
    std::vector<png_bytep> rows;
    std::string path;
    FrameTimings timings;
    std::vector<double> sceneMs, postMs;
};

// The show's start-up at the capture size, the soundtrack and the encoder; 0 or the exit code.
int startUp(Capture* c) {
    const Options& o = c->options;
    c->folder = o.out && (o.times.size() > 1 || isFolder(o.out));
    if (c->folder && mkdir(o.out, 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "vesmarika-capture: cannot create the folder %s (%s)\n", o.out, std::strerror(errno));
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);  // a failed ffmpeg shows as a write error instead

    // The capture never plays sound; the show's clock is the virtual one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    captureClock = 0;
    setVirtualClock(&captureClock);
    initConsoleStreams();
    runModuleInitialisers();
    if (o.glDebug) reportGlErrors();
    startUpProgram(o.width, o.height, kWindowed);
    overrideScene(o.scene);
    if (windowWidth != o.width || windowHeight != o.height) {
        std::fprintf(stderr, "vesmarika-capture: the window came out %dx%d instead of %dx%d\n", windowWidth,
                     windowHeight, o.width, o.height);
        return 1;
    }
    startSimulationHistory(o.fps, 0);  // a capture steps on: no checkpoints
    if (o.wav) {
        int frames = 0;
        const float* samples = soundtrackSamples(&frames);
        if (!samples || !writeFloatWav(o.wav, samples, frames, 2, kSongRate)) {
            std::fprintf(stderr, "vesmarika-capture: no soundtrack written to %s\n", o.wav);
            return 1;
        }
    }
    if (o.mp4 && !startEncoder(o, &c->encoder)) return 1;

    const size_t frameBytes = size_t(o.width) * size_t(o.height) * 3;
    c->pixels.resize(frameBytes);
    c->flipped.resize(frameBytes);
    c->rows.resize(size_t(o.height));
    if (o.timings) setFrameTimings(&c->timings);
    return 0;
}

// Frame i of the history at its time, read back from the window.
void renderCapturedFrame(Capture* c, size_t i) {
    const Options& o = c->options;
    const auto seekStart = std::chrono::steady_clock::now();
    seekSimulations(o.times[i]);
    if (o.timings) glFinish();
    const std::chrono::duration<double, std::milli> seekMs = std::chrono::steady_clock::now() - seekStart;
    captureClock = o.times[i];
    if (!o.frameCameras.empty()) overrideCamera(keyCamera(o.frameCameras[i]));
    renderFrame();
    if (o.timings) {
        std::printf("timing: history %.1f ms, scene %.1f ms, post %.1f ms\n", seekMs.count(), c->timings.sceneMs,
                    c->timings.postMs);
        c->sceneMs.push_back(c->timings.sceneMs);
        c->postMs.push_back(c->timings.postMs);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, o.width, o.height, GL_RGB, GL_UNSIGNED_BYTE, c->pixels.data());
    swapBuffers();
}

// Frame i as a PNG and into the MP4; false, with a message, when either fails.
bool writeCapturedFrame(Capture* c, size_t i) {
    const Options& o = c->options;
    if (o.out) {
        if (c->folder) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05zu.png", i);
            c->path = std::string(o.out) + name;
        } else {
            c->path = o.out;
        }
        if (!writePng(c->path.c_str(), c->pixels.data(), o.width, o.height, c->rows.data())) {
            std::fprintf(stderr, "vesmarika-capture: cannot write %s\n", c->path.c_str());
            return false;
        }
    }
    if (o.mp4) {
        const size_t rowBytes = size_t(o.width) * 3;
        for (int y = 0; y < o.height; ++y)
            std::memcpy(c->flipped.data() + size_t(y) * rowBytes,
                        c->pixels.data() + size_t(o.height - 1 - y) * rowBytes, rowBytes);
        if (!writeAll(c->encoder.pipe, c->flipped.data(), c->flipped.size())) {
            std::fprintf(stderr, "vesmarika-capture: ffmpeg stopped taking frames\n");
            return false;
        }
    }
    return true;
}

// The medians, the encoder's end, the GL error count and the show's shutdown.
int finish(Capture* c, int result) {
    const Options& o = c->options;
    if (!c->sceneMs.empty())
        std::printf("timing medians over %zu frames: scene %.1f ms, post %.1f ms\n", c->sceneMs.size(),
                    median(c->sceneMs), median(c->postMs));
    if (o.mp4 && !finishEncoder(&c->encoder)) {
        std::fprintf(stderr, "vesmarika-capture: ffmpeg did not finish %s\n", o.mp4);
        result = 1;
    }
    if (o.glDebug) printMessage("GL errors: %d", glErrorsReported());
    shutDownProgram();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    static Capture capture;
    capture.options = parseArguments(argc, argv);
    if (const int failed = startUp(&capture)) return failed;
    const std::vector<double>& times = capture.options.times;
    const auto start = std::chrono::steady_clock::now();
    int result = 0;
    for (size_t i = 0; i < times.size() && result == 0; ++i) {
        renderCapturedFrame(&capture, i);
        if (!writeCapturedFrame(&capture, i)) result = 1;
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        printProgress(i + 1, times.size(), times[i], seconds.count());
    }
    return finish(&capture, result);
}
