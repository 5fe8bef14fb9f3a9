// vesmarika-capture: the show's own start-up and frames on a virtual clock, written out as
// PNG pictures and, through ffmpeg, as an MP4.
//
// The clock: show time t drives everything the audio device drives in the show (the sync
// tracks) and the performance counter too (realTime), and the random generator starts
// from a fixed seed, so the same command gives the same pixels. The window is opened at
// the capture size, which sizes every render target: small captures are cheap.
// Simulated content (wires, flocks) is where the show has it: before each captured frame
// the show's frames at the capture's rate are stepped without drawing, from the start
// (scenes/simulation_history.h, seekSimulations), so a frame's pixels depend only on its
// time and the rate, and a range renders exactly the frames a whole run would.
#include "host/module_initialisers.h"
#include "host/host.h"
#include "gpu/window.h"
#include "music/song_player.h"
#include "music/wav_writer.h"
#include "post/final_pass.h"
#include "platform/gl.h"
#include "runtime/console.h"
#include "scenes/show.h"
#include "scenes/simulation_history.h"
#include "sync/sync.h"
#include "programs/director_files.h"
#include "programs/frame_writer.h"
#include "programs/host_report.h"
#include "programs/window_size_option.h"
#include "view/camera.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kUsage =
    "usage: vesmarika-capture [--size WxH] (--time T [--time T ...] | --from A --to B) [--fps N] [--supersample N]\n"
    "                         [--scene N] [--camera K] [--timings] [--out PATH] [--mp4 PATH] [--wav PATH]\n"
    "                         [--crf Q | --video-bitrate RATE] [--preset NAME] [--audio-bitrate RATE] [--gl-debug]\n"
    "                         [--headless] [--resources DIR]\n"
    "       vesmarika-capture --host-report [--headless]";

const char* const kHelp =
    "Renders the show at chosen times with a virtual clock and writes the show's picture.\n"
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
    "                 (default 30; 60 for a smoother video)\n"
    "  --supersample N  render N times the size each way (1 to 8, default 1) and filter each\n"
    "                 frame down in linear light with a tent one pixel to each side: no\n"
    "                 ringing, and thin lines keep their weight as they move; N times the\n"
    "                 size must stay within 8192\n"
    "  --scene N      draw scene N (0 to 7) whatever the scene_idx track says, e.g. the\n"
    "                 scenes the show never selects (1, 5, 7), from the start (its\n"
    "                 simulations step in every frame); everything else still follows the\n"
    "                 tracks at the captured times\n"
    "  --camera K     look through camera key K (0 to 32) with no offsets on every scene,\n"
    "                 whatever the camera tracks or the scene's own camera say; repeat for\n"
    "                 more keys: each time is then captured once through each key, in order\n"
    "                 (with --scene, for choosing the keys that frame a scene)\n"
    "  --resources DIR  the track texts (DIR/tracks/NAME.txt) and the camera table\n"
    "                 (DIR/camera/keys.txt) of a resources folder in place of the ones built\n"
    "                 in, e.g. what the director wrote, without a rebuild; a text missing\n"
    "                 keeps the built keys, one that does not parse is reported and keeps\n"
    "                 them too\n"
    "  --timings      after each frame print \"timing: history H ms, scene S ms, post P ms\"\n"
    "                 (the steps of the history before the frame, the GL work of the scene\n"
    "                 and of the post chain, each waited for), and the medians of the scene\n"
    "                 and the post chain at the end\n"
    "  --out PATH     the PNG file for a single time, else (or when PATH is a folder) a\n"
    "                 folder that receives frame_00000.png, frame_00001.png, ... (created\n"
    "                 when missing)\n"
    "  --mp4 PATH     also an H.264 MP4 of the frames, through ffmpeg found on PATH; with\n"
    "                 --wav and a range it carries the soundtrack from A on. High profile,\n"
    "                 4:2:0 with the BT.709 matrix and tags (limited range), faststart\n"
    "  --crf Q        the video's constant quality, 0 (lossless) to 51 (default 16)\n"
    "  --video-bitrate RATE  a mean bit rate (e.g. 40M) instead of the constant quality\n"
    "  --preset NAME  x264's preset, ultrafast to veryslow (default slow)\n"
    "  --audio-bitrate RATE  the AAC bit rate of the soundtrack (default 320k)\n"
    "  --wav PATH     the whole soundtrack as a 32-bit float stereo WAV file\n"
    "  --gl-debug     a debug GL context: every GL error the driver reports is printed as\n"
    "                 a line \"GL error: ...\", and their count at the end as \"GL errors: N\"\n"
    "  --headless     draw off screen (EGL) even where there is a display; without one\n"
    "                 (DISPLAY and WAYLAND_DISPLAY unset) the capture always does. The\n"
    "                 frames are the same bytes either way: they are read from the show's\n"
    "                 own framebuffer, not from the window\n"
    "  --host-report  prints what decides this host's pixels, one \"name: value\" a line:\n"
    "                 the capture's version, the GL vendor, renderer (without llvmpipe's\n"
    "                 vector width, which changes no pixel), GL and GLSL versions, the Mesa\n"
    "                 and LLVM versions, the processor's extensions llvmpipe generates code\n"
    "                 for; the capture farm holds its hosts against each other with it\n"
    "  --help         this text\n"
    "\n"
    "Progress goes to standard error as one updating line when that is a terminal, else to\n"
    "standard output every twentieth of the frames.\n"
    "Exit codes: 0 done, 1 a write or ffmpeg failed, 2 bad arguments.\n";

constexpr double kMaxFrames = 1e6;
constexpr int kMaxSupersample = 8;
const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                "medium",    "slow",      "slower",   "veryslow", "placebo"};
constexpr double kMaxSeconds = 3600;  // ten times the show: the history before a frame is stepped

struct Options {
    int width = 1280;
    int height = 720;
    int supersample = 1;
    VideoEncoding encoding;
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
    bool headless = false;
    bool hostReport = false;
    const char* resources = nullptr;  // --resources: the texts to read over the built ones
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

// A bit rate as ffmpeg takes it: a positive number of bits a second, with k or M after it.
const char* parseBitrate(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !(value > 0 && value < 1e9) || !(*end == 0 || ((*end == 'k' || *end == 'M') && !end[1])) ||
        !std::isdigit(static_cast<unsigned char>(text[0])))
        usageError("not a bit rate (e.g. 320k, 40M): ", text);
    return text;
}

const char* parsePreset(const char* text) {
    for (const char* preset : kPresets)
        if (!std::strcmp(text, preset)) return preset;
    usageError("not an x264 preset (ultrafast to veryslow): ", text);
}

void parseSize(const char* text, Options* options) {
    if (!parseWindowSize(text, &options->width, &options->height)) usageError(kWindowSizeProblem, text);
}

// The options that take no value.
struct FlagOption {
    const char* name;
    bool Options::*set;
};
constexpr FlagOption kFlagOptions[] = {
    {"--timings", &Options::timings},
    {"--gl-debug", &Options::glDebug},
    {"--headless", &Options::headless},
    {"--host-report", &Options::hostReport},
};

const FlagOption* findFlag(const char* option) {
    for (const FlagOption& flag : kFlagOptions)
        if (!std::strcmp(option, flag.name)) return &flag;
    return nullptr;
}

Options parseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (!std::strcmp(option, "--help")) {
            std::printf("%s\n\n%s", kUsage, kHelp);
            std::exit(0);
        }
        if (const FlagOption* flag = findFlag(option)) {
            o.*(flag->set) = true;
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
        } else if (!std::strcmp(option, "--supersample")) {
            o.supersample = parseIndex(value, kMaxSupersample, "not a supersampling factor (1 to 8): ");
            if (o.supersample == 0) usageError("not a supersampling factor (1 to 8): ", value);
        } else if (!std::strcmp(option, "--crf")) o.encoding.crf = parseIndex(value, 51, "not a constant quality (0 to 51): ");
        else if (!std::strcmp(option, "--preset")) o.encoding.preset = parsePreset(value);
        else if (!std::strcmp(option, "--video-bitrate")) o.encoding.videoBitrate = parseBitrate(value);
        else if (!std::strcmp(option, "--audio-bitrate")) o.encoding.audioBitrate = parseBitrate(value);
        else if (!std::strcmp(option, "--scene")) o.scene = parseIndex(value, kSceneCount - 1, "not a scene index (0 to 7): ");
        else if (!std::strcmp(option, "--camera")) o.cameras.push_back(parseIndex(value, kCameraKeyCount - 1, "not a camera key (0 to 32): "));
        else if (!std::strcmp(option, "--out")) o.out = value;
        else if (!std::strcmp(option, "--mp4")) o.mp4 = value;
        else if (!std::strcmp(option, "--wav")) o.wav = value;
        else if (!std::strcmp(option, "--resources")) o.resources = value;
        else usageError("unknown option: ", option);
    }

    if (o.width * o.supersample > kMaxWindowSide || o.height * o.supersample > kMaxWindowSide)
        usageError("the supersampled size is beyond 8192 on a side: use a smaller --size or --supersample");
    const bool range = !std::isnan(o.from) || !std::isnan(o.to);
    o.range = range;
    if (o.hostReport) {
        if (range || !o.times.empty() || o.wav || o.out || o.mp4) usageError("--host-report renders nothing: give it alone");
        return o;
    }
    struct stat folderInfo;
    if (o.resources && (stat(o.resources, &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)))
        usageError("--resources: not a folder: ", o.resources);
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

// A window where there is a display, unless off screen is asked for.
WindowMode drawingMode(const Options& o) { return o.headless ? kHeadless : windowedOrHeadless(); }

// The virtual clock: the music time of the frame being drawn, which the show reads as its
// real time too.
double captureClock = 0;

struct Capture {
    Options options;
    FrameWriter writer;
    FrameTimings timings;
    std::vector<double> sceneMs, postMs;
};

// The show's start-up at the capture size, the soundtrack and the encoder; 0 or the exit code.
int startUp(Capture* c) {
    const Options& o = c->options;
    const bool folder = o.out && (o.times.size() > 1 || isFolder(o.out));
    if (folder && mkdir(o.out, 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "vesmarika-capture: cannot create the folder %s (%s)\n", o.out, std::strerror(errno));
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);  // a failed ffmpeg shows as a write error instead

    // The capture never plays sound; the show's clock is the virtual one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    captureClock = 0;
    initConsoleStreams();
    runModuleInitialisers();
    if (o.glDebug) reportGlErrors();
    // A supersampled capture renders the show at its full size, filtered down when written.
    const int renderWidth = o.width * o.supersample, renderHeight = o.height * o.supersample;
    startUpHost(HostSetup{.width = renderWidth, .height = renderHeight, .mode = drawingMode(o), .virtualClock = &captureClock});
    overrideScene(o.scene);
    if (o.resources) loadResourceTexts(syncDevice(), o.resources);
    keepPicture(true);  // read back from the show's own framebuffer, window or none
    if (windowWidth != renderWidth || windowHeight != renderHeight) {
        std::fprintf(stderr, "vesmarika-capture: the window came out %dx%d instead of %dx%d\n", windowWidth,
                     windowHeight, renderWidth, renderHeight);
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
    FrameWriterSetup setup;
    setup.width = o.width;
    setup.height = o.height;
    (folder ? setup.folder : setup.file) = o.out;
    setup.mp4 = o.mp4;
    setup.supersample = o.supersample;
    setup.encoding = o.encoding;
    setup.fps = o.fps;
    if (!o.times.empty()) setup.mp4Start = o.times.front();
    if (o.range) setup.wav = o.wav;  // a list of times has no stretch of sound to carry
    if (!startFrameWriter(&c->writer, setup)) return 1;
    if (o.timings) setFrameTimings(&c->timings);
    return 0;
}

// Frame i of the history at its time, read back from the show's picture into `frame`.
void renderCapturedFrame(Capture* c, size_t i, CapturedFrame* frame) {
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
    readPicture(frame->pixels.data());
    presentFrame();
}

// The medians, the last frames written, the GL error count and the show's shutdown.
int finish(Capture* c) {
    const Options& o = c->options;
    if (!c->sceneMs.empty())
        std::printf("timing medians over %zu frames: scene %.1f ms, post %.1f ms\n", c->sceneMs.size(),
                    median(c->sceneMs), median(c->postMs));
    const bool written = finishFrameWriter(&c->writer);
    if (o.glDebug) printMessage("GL errors: %d", glErrorsReported());
    shutDownHost();
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    static Capture capture;
    capture.options = parseArguments(argc, argv);
    if (capture.options.hostReport) {
        initConsoleStreams();  // the driver's start-up lines go to standard error
        showWindow = createWindow(64, 36, drawingMode(capture.options));
        printHostReport();
        system_cleanup();
        return 0;
    }
    if (const int failed = startUp(&capture)) return failed;
    const std::vector<double>& times = capture.options.times;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < times.size(); ++i) {
        CapturedFrame* frame = frameToFill(&capture.writer);
        if (!frame) break;  // a write failed: its message is out, finish gives the exit code
        renderCapturedFrame(&capture, i, frame);
        queueFrame(&capture.writer);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        printProgress(i + 1, times.size(), times[i], seconds.count());
    }
    return finish(&capture);
}
