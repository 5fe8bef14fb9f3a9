// Direct Fourier transform of stereo windows, one window per texture row, one frequency
// bin (or output sample) per texel. Each texel holds two complex numbers: (r, g) for the
// first channel and (b, a) for the second. reverse = 0: forward transform,
// X[k] = (1/sqrt N) sum conj(x[n]) e^(+2 pi i k n / N). reverse > 0: inverse transform
// with a random phase per bin and channel, windowed by a tent and boosted by 1.6;
// reverse seeds the phases (the read position after the batch, plus one).
#ifdef VERTEX
layout(location = 0) in vec2 position;
void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 out_Buf;
layout(binding = 0) uniform sampler2D in_Buf;
uniform int reverse;

const float PI = 3.14159265358979323846;
const float kPhaseScale = 6.3;
const float kPhaseSpread = 2234.0;
const float kChannelSeed = 101.0;
const float kRowSeed = 999.0;
const float kBoost = 1.6;

// The random phase of bin n: 6.3 * fract(2234 * sin(n + offset)).
float randomPhase(int n, float offset)
{
    return kPhaseScale * fract(kPhaseSpread * sin(float(n) + offset));
}

// Adds conj(v) * e^(i arg) to sum.
vec2 addTurned(vec2 sum, vec2 v, float arg)
{
    float c = cos(arg);
    float s = sin(arg);
    return sum + vec2(v.x * c + v.y * s, v.x * s - v.y * c);
}

void main()
{
    int blocksize = textureSize(in_Buf, 0).x;
    int bin = int(gl_FragCoord.x - 0.5);
    int buf = int(gl_FragCoord.y - 0.5);
    bool inverse = reverse > 0;
    float offset0 = float(reverse) + kRowSeed * float(buf);
    float offset1 = float(reverse + int(kChannelSeed)) + kRowSeed * float(buf);
    vec2 sum0 = vec2(0.0);
    vec2 sum1 = vec2(0.0);
    for (int n = 0; n < blocksize; ++n)
    {
        vec4 v = texelFetch(in_Buf, ivec2(n, buf), 0);
        // bin * n reduced in integers keeps the angle exact in single precision.
        float arg = 2.0 * PI * float((bin * n) % blocksize) / float(blocksize);
        float arg0 = inverse ? arg + randomPhase(n, offset0) : arg;
        float arg1 = inverse ? arg + randomPhase(n, offset1) : arg;
        sum0 = addTurned(sum0, v.xy, arg0);
        sum1 = addTurned(sum1, v.zw, arg1);
    }
    float window = 1.0 / sqrt(float(blocksize));
    if (inverse)
        window *= (1.0 - 2.0 * abs(0.5 - float(bin) / float(blocksize - 1))) * kBoost;
    out_Buf = window * vec4(sum0, sum1);
}
#endif
