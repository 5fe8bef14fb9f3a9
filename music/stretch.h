// stretch.h: the soundtrack stretch.
//
// The rendered song is cut into overlapping 6000-frame windows, each window gets a
// random phase per frequency bin and a tent, and the windows are added back at half
// their length. With the show's stretch of 8 they are read 375 interleaved values
// (187.5 frames) apart and written 3000 frames apart, so the song comes out 16 times
// longer and only its first half is used (see stretch_layout.h for the arithmetic).
// Every finished stretch of 3000 frames is then corrected for the crossfade level,
// brightened by the three-band equaliser (gains 1, 1, 1.5 at 880 Hz and 5000 Hz) and
// shaped by the gain envelope. The windows are spread over the cores in groups of eight
// (one per SIMD lane, see stretch_window.h); the result does not depend on how many
// cores there are. With stretches near 1 or below the last windows
// would reach past the output length; what falls beyond it is dropped.
//
//   stretchSong(input, frames, stretch, &outFrames)  turns the rendered song (interleaved
//       stereo floats) into the soundtrack: a new buffer of 2 * outFrames floats. The
//       input is only read; the caller releases it. Null (and 0 frames) only when the
//       stretch gives no usable hop or memory runs out.
//   stretchSongWith(..., options)   the same with a chosen thread count (0: every core) and
//       with the random phase term switchable (off: the windows come back unchanged
//       apart from the tent and the 1.6 boost).
#pragma once

struct StretchOptions {
    int threads;       // 0: one per core
    bool randomPhase;  // false leaves the phase term out
};

float* stretchSong(const float* input, int frames, float stretch, int* outFrames);
float* stretchSongWith(const float* input, int frames, float stretch, int* outFrames, StretchOptions options);
