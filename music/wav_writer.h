// wav_writer.h: the soundtrack as a WAV file.
//
//   writeFloatWav(path, samples, frames, channels, rate)  writes a RIFF/WAVE file of
//       32-bit IEEE float samples (format tag 3, with the 'fact' chunk that non-PCM
//       formats carry): interleaved `samples` of `frames` frames. False (and a console
//       message naming the file) when the file cannot be written or the data would
//       not fit the format's 32-bit sizes.
#pragma once
#include <cstdint>

bool writeFloatWav(const char* path, const float* samples, int64_t frames, int channels, int rate);
