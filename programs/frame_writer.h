// frame_writer.h: the capture's outputs, written on a worker thread while the next frame
// renders: each frame as a PNG file and, through ffmpeg, into an MP4.
//
// At 320 x 180 a frame's deflate and file write took about 2 ms of the main thread, time in
// which the rasteriser's threads had nothing queued. The frames pass through a ring of
// buffers made at the start, so nothing is allocated per frame; the worker writes them in
// the order they were queued. After a failed write (its message is printed at once) the
// worker writes nothing more, and the capture stops at its next frame.
//
//   startFrameWriter(&w, setup)  makes the buffers, starts ffmpeg when an MP4 is asked for
//                     and then the worker; false, with a message, when ffmpeg cannot start.
//   frameToFill(&w)   a buffer for the next frame (width * height * 3 bytes of RGB, bottom
//                     row first, as glReadPixels writes them), waiting while every buffer is
//                     queued; null once a write has failed.
//   queueFrame(&w)    hands the buffer frameToFill gave, filled, to the worker.
//   finishFrameWriter(&w)  writes what is queued, stops the worker and ends ffmpeg; false
//                     when any write failed or ffmpeg did not finish (each with a message).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct FrameWriterSetup {
    int width = 0;
    int height = 0;
    const char* folder = nullptr;  // numbered frames frame_00000.png, ... in it, or
    const char* file = nullptr;    // the single PNG file (neither: no PNGs)
    const char* mp4 = nullptr;     // the MP4 through ffmpeg, or null
    double fps = 30;
    double mp4Start = 0;        // the show time of the first frame, where the soundtrack starts
    const char* wav = nullptr;  // the soundtrack carried by the MP4, or null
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
    // The worker's own: the rows for libpng, the top-down copy for ffmpeg, the file name.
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
