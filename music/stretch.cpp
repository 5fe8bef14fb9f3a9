// Start-up scaffold: the stretch replaces this file. Until then the rendered song is
// played as it is.
#include "music/stretch.h"

#include "frame/runtime.h"

float* stretchSong(const float* input, int frames, float, int* outFrames) {
    float* out = static_cast<float*>(memAlloc(sizeof(float) * 2 * size_t(frames > 0 ? frames : 0)));
    if (out && frames > 0) memCopy(out, input, sizeof(float) * 2 * size_t(frames));
    *outFrames = frames > 0 ? frames : 0;
    return out;
}
