#include "programs/frame_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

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
bool startEncoder(FrameWriter* writer) {
    const FrameWriterSetup& s = writer->setup;
    const VideoEncoding& e = s.encoding;
    char size[32], rate[32], start[32], crf[16];
    std::snprintf(size, sizeof size, "%dx%d", s.width, s.height);
    std::snprintf(rate, sizeof rate, "%.6g", s.fps);
    std::snprintf(start, sizeof start, "%.6f", s.mp4Start);
    std::snprintf(crf, sizeof crf, "%d", e.crf);
    std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                     "-pix_fmt", "rgb24", "-video_size", size, "-framerate", rate, "-i", "pipe:0"};
    if (s.wav) argv.insert(argv.end(), {"-ss", start, "-i", s.wav, "-map", "0:v", "-map", "1:a", "-c:a", "aac",
                                        "-b:a", e.audioBitrate, "-shortest"});
    // H.264 in 4:2:0 wants even sides. The conversion to limited-range YUV leaves fewer
    // steps than the RGB frames have, which draws contours into the dark red haze (at
    // 109 s); zimg converts in float and dithers to 8 bits in an ordered pattern, which
    // x264 keeps at the default quality where it smooths random dither into blotches.
    argv.insert(argv.end(), {"-vf",
                             "pad=ceil(iw/2)*2:ceil(ih/2)*2,zscale=rangein=full:range=limited:matrix=709:"
                             "transferin=709:transfer=709:primariesin=709:primaries=709:dither=ordered,format=yuv420p",
                             "-c:v", "libx264", "-profile:v", "high", "-preset", e.preset});
    if (e.videoBitrate) argv.insert(argv.end(), {"-b:v", e.videoBitrate});
    else argv.insert(argv.end(), {"-crf", crf});
    argv.insert(argv.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                             "-color_range", "tv", "-movflags", "+faststart", s.mp4, nullptr});
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int error = posix_spawnp(&writer->encoder, "ffmpeg", &actions, nullptr, const_cast<char**>(argv.data()),
                                   environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (error) {
        close(fds[1]);
        std::fprintf(stderr, "vesmarika-capture: ffmpeg could not be started (%s): no MP4 is written\n",
                     std::strerror(error));
        return false;
    }
    writer->encoderPipe = fds[1];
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

bool finishEncoder(FrameWriter* writer) {
    close(writer->encoderPipe);
    int status = 0;
    while (waitpid(writer->encoder, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One frame as a PNG and into the MP4, filtered down first when it was supersampled;
// false, with a message, when either write fails.
bool writeFrame(FrameWriter* writer, const CapturedFrame& frame) {
    const FrameWriterSetup& s = writer->setup;
    const unsigned char* pixels = frame.pixels.data();
    if (s.supersample > 1) {
        downsample(writer->downsampler, pixels, writer->filtered.data());
        pixels = writer->filtered.data();
    }
    if (s.folder) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05zu.png", frame.index);
        writer->path.assign(s.folder);  // within the capacity reserved at the start
        writer->path += name;
    }
    const char* path = s.folder ? writer->path.c_str() : s.file;
    if (path && !writePng(path, pixels, s.width, s.height, writer->rows.data())) {
        std::fprintf(stderr, "vesmarika-capture: cannot write %s\n", path);
        return false;
    }
    if (s.mp4) {
        const size_t rowBytes = size_t(s.width) * 3;
        for (int y = 0; y < s.height; ++y)
            std::memcpy(writer->flipped.data() + size_t(y) * rowBytes,
                        pixels + size_t(s.height - 1 - y) * rowBytes, rowBytes);
        if (!writeAll(writer->encoderPipe, writer->flipped.data(), writer->flipped.size())) {
            std::fprintf(stderr, "vesmarika-capture: ffmpeg stopped taking frames\n");
            return false;
        }
    }
    return true;
}

// The worker: the queued frames in order, until it is stopped with none left. After a
// failure it only hands the buffers back.
void writeQueuedFrames(FrameWriter* writer) {
    std::unique_lock<std::mutex> hold(writer->lock);
    for (;;) {
        writer->queued.wait(hold, [writer] { return writer->written < writer->filled || writer->stopping; });
        if (writer->written == writer->filled) return;
        const CapturedFrame& frame = writer->frames[writer->written % FrameWriter::kBuffers];
        const bool skip = writer->failed;
        hold.unlock();
        const bool ok = skip || writeFrame(writer, frame);
        hold.lock();
        if (!ok) writer->failed = true;
        ++writer->written;
        writer->freed.notify_one();
    }
}

}  // namespace

bool startFrameWriter(FrameWriter* writer, const FrameWriterSetup& setup) {
    writer->setup = setup;
    const size_t frameBytes = size_t(setup.width) * size_t(setup.height) * 3;
    const size_t n = size_t(setup.supersample);
    for (CapturedFrame& frame : writer->frames) frame.pixels.resize(frameBytes * n * n);
    if (n > 1) {
        makeDownsampler(&writer->downsampler, setup.supersample, setup.width, setup.height);
        writer->filtered.resize(frameBytes);
    }
    writer->rows.resize(size_t(setup.height));
    if (setup.mp4) writer->flipped.resize(frameBytes);
    if (setup.folder) writer->path.reserve(std::strlen(setup.folder) + 32);
    if (setup.mp4 && !startEncoder(writer)) return false;
    writer->worker = std::thread(writeQueuedFrames, writer);
    return true;
}

CapturedFrame* frameToFill(FrameWriter* writer) {
    std::unique_lock<std::mutex> hold(writer->lock);
    writer->freed.wait(hold, [writer] { return writer->filled - writer->written < FrameWriter::kBuffers; });
    if (writer->failed) return nullptr;
    CapturedFrame* frame = &writer->frames[writer->filled % FrameWriter::kBuffers];
    frame->index = writer->filled;
    return frame;
}

void queueFrame(FrameWriter* writer) {
    std::lock_guard<std::mutex> hold(writer->lock);
    ++writer->filled;
    writer->queued.notify_one();
}

bool finishFrameWriter(FrameWriter* writer) {
    if (writer->worker.joinable()) {
        {
            std::lock_guard<std::mutex> hold(writer->lock);
            writer->stopping = true;
            writer->queued.notify_one();
        }
        writer->worker.join();
    }
    bool ok = !writer->failed;
    if (writer->setup.mp4 && writer->encoderPipe >= 0 && !finishEncoder(writer)) {
        std::fprintf(stderr, "vesmarika-capture: ffmpeg did not finish %s\n", writer->setup.mp4);
        ok = false;
    }
    return ok;
}
