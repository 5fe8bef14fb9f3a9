// stretch.h: the soundtrack stretch.
//
//   stretchSong(input, frames, stretch, &outFrames)  turns the rendered song (interleaved
//       stereo floats) into the soundtrack: a new buffer of 2 * outFrames floats. The
//       input is only read; the caller releases it.
#pragma once

float* stretchSong(const float* input, int frames, float stretch, int* outFrames);
