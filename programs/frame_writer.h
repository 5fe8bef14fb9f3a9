// frame_writer.h: the capture's outputs, written on a worker thread while the next frame
// renders: each frame as a PNG file and, through ffmpeg, into an MP4.
//
// A supersampled capture renders its frames `supersample` times larger in each direction;
// the worker filters each one down to the output size (programs/downsample.h) before it
// writes it. At 1920 x 1080 from twice that, the filter takes under a second of the
// worker's time, against a minute or more of rendering.
//
// The MP4 is made for uploads and competition screens: H.264 High profile in 4:2:0, the
// RGB frames converted with the BT.709 matrix (players take untagged HD video as BT.709)
// and tagged BT.709 (colour space, primaries, transfer; limited range), its index at the
// front of the file (faststart, so it plays while it loads), the sound as AAC from the
// float soundtrack.
//
// At 320 x 180 a frame's deflate and file write took about 2 ms of the main thread, time in
// which the rasteriser's threads had nothing queued. The frames pass through a ring of
// buffers made at the start, so nothing is allocated per frame; the worker writes them in
// the order they were queued. After a failed write (its message is printed at once) the
// worker writes nothing more, and the capture stops at its next frame.
//
//   startFrameWriter(&w, setup)  makes the buffers, starts ffmpeg when an MP4 is asked for
//                     and then the worker; false, with a message, when ffmpeg cannot start.
//   frameToFill(&w)   a buffer for the next frame as rendered (supersample * width by
//                     supersample * height, 3 bytes of RGB a pixel, bottom row first, as
//                     glReadPixels writes them), waiting while every buffer is
//                     queued; null once a write has failed.
//   queueFrame(&w)    hands the buffer frameToFill gave, filled, to the worker.
//   finishFrameWriter(&w)  writes what is queued, stops the worker and ends ffmpeg; false
//                     when any write failed or ffmpeg did not finish (each with a message).
#pragma once
#include "programs/downsample.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// The encoder's settings; the defaults suit a 1080p upload. The constant quality keeps the
// wires and the dark gradients: chosen from the PSNR of encoded frames against their PNGs
// at the darkest and the busiest scenes, and by eye (README, Releases).
struct VideoEncoding {
    static constexpr int kDefaultCrf = 16;
    int crf = kDefaultCrf;                // 0 (lossless) to 51
    const char* preset = "slow";          // x264's speed against size
    const char* videoBitrate = nullptr;   // a mean rate in ffmpeg's form ("40M") instead of crf
    const char* audioBitrate = "320k";
};

struct FrameWriterSetup {
    int width = 0;  // the output: the pictures and the video
    int height = 0;
    int supersample = 1;  // the frames come rendered this many times larger each way
    const char* folder = nullptr;  // numbered frames frame_00000.png, ... in it, or
    const char* file = nullptr;    // the single PNG file (neither: no PNGs)
    const char* mp4 = nullptr;     // the MP4 through ffmpeg, or null
    double fps = 30;
    double mp4Start = 0;        // the show time of the first frame, where the soundtrack starts
    const char* wav = nullptr;  // the soundtrack carried by the MP4, or null
    VideoEncoding encoding;
};

struct CapturedFrame {
    std::vector<unsigned char> pixels;
    size_t index = 0;  // the frame's number in the folder
};

struct FrameWriter {
    FrameWriterSetup setup;
    static constexpr size_t kBuffers = 3;
    CapturedFrame frames[kBuffers];
    size_t filled = 0;   // frames handed over; frame n sits in buffer n % kBuffers
    size_t written = 0;  // frames the worker is done with
    bool failed = false;
    bool stopping = false;
    std::mutex lock;
    std::condition_variable queued, freed;
    std::thread worker;
    // The worker's own: the filter and the frame it filters down to, the rows for libpng,
    // the top-down copy for ffmpeg, the file name.
    Downsampler downsampler;
    std::vector<unsigned char> filtered;
    std::vector<unsigned char*> rows;
    std::vector<unsigned char> flipped;
    std::string path;
    pid_t encoder = -1;
    int encoderPipe = -1;
};

bool startFrameWriter(FrameWriter* writer, const FrameWriterSetup& setup);
CapturedFrame* frameToFill(FrameWriter* writer);
void queueFrame(FrameWriter* writer);
bool finishFrameWriter(FrameWriter* writer);
