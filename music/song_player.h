// song_player.h: the pre-rendered soundtrack, its playback and the music clock.
//
//   renderSong()           renders "song.bin" into the soundtrack buffer and opens the
//                          audio device (start-up, after the window exists). A device
//                          that takes none of the formats asked for ends the process
//                          through the fatal path (the message box says why, exit code 1).
//   startSongRender(), finishSongRender()  renderSong in two halves, so the start-up goes
//                          on while the song is stretched: the first plays the module (its
//                          console lines come here) and starts the stretch on a thread of
//                          its own; the second waits for it and opens the audio device.
//                          Nothing between them may read the soundtrack.
//   startSongPlayback()    starts playing the whole buffer once.
//   seekSongPlayback(s)    playback goes on from s seconds (clamped to the buffer); the
//                          clock reads s at once. For the director's transport.
//   pauseSongPlayback(p)   stops (true) or resumes (false) the music and its clock.
//   soundtrackSamples(&frames)  the finished soundtrack (interleaved stereo floats at
//                          44,100 Hz) after renderSong, and its frame count; null before.
//   songPositionSeconds()  the music clock in seconds: the device's playback position
//                          while it answers; once it fails during playback, the system
//                          timer counted on from its last good position (one console
//                          line says so; see music_clock.h). -1.0 before playback when
//                          the device cannot say.
//   renderModule(bytes, size, &frames)  plays a song container ("song.bin" layout) into
//                          a new buffer of interleaved stereo floats at 44,100 Hz until
//                          the song runs past its last order (at most kMaxSongSeconds);
//                          frames receives the frame count. Null (frames untouched)
//                          when the module cannot be loaded. The caller frees the
//                          buffer with memFree.
//   grownSongCapacity(capacity, used, blockBytes)  the render buffer's capacity after
//                          appending a block: one 10-second step more when it overflows.
//   devicePositionSeconds(unit, count)  a device position in milliseconds, samples or
//                          bytes (kPosition*) as seconds; 0.0 for any other unit.
#pragma once
#include <cstdint>

constexpr int kSongRate = 44100;
constexpr float kSongStretch = 8.0f;  // the rendered song is stretched eight times
constexpr int64_t kSongStepBytes = 3528000;  // 10 seconds of stereo floats
constexpr int kMaxSongSeconds = 120;

enum DevicePositionUnit : uint32_t {
    kPositionMilliseconds = 1,
    kPositionSamples = 2,
    kPositionBytes = 4,
};

void renderSong();
void startSongRender();
void finishSongRender();
void startSongPlayback();
void seekSongPlayback(double seconds);
void pauseSongPlayback(bool paused);
double songPositionSeconds();
const float* soundtrackSamples(int* frames);
float* renderModule(const unsigned char* bytes, int size, int* frames);
int64_t grownSongCapacity(int64_t capacity, int64_t used, int64_t blockBytes);
double devicePositionSeconds(uint32_t unit, uint32_t count);
