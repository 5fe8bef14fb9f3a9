// Fractional Brownian motion of value noise with its analytic slopes, for the height-field
// painters. Spliced in by an #include line; the including source defines before it:
//   const int OCTAVES
//   const float FIRST_AMPLITUDE, GAIN, LACUNARITY
//   const mat2 OCTAVE_TURN, OCTAVE_TURN_INVERSE   the turn between octaves and its inverse
// and gets:
//   noised(x)   value noise in -1..1 with quintic fade over common_hash12 corners:
//               (value, d/dx, d/dy)
//   fbmd(x)     the sum of OCTAVES octaves: (height, d/dx, d/dy), slopes per unit of x

vec3 noised(vec2 x)
{
    vec2 p = floor(x);
    vec2 w = fract(x);
    vec2 u = w * w * w * (w * (w * 6.0 - 15.0) + 10.0);
    vec2 du = 30.0 * w * w * (w * (w - 2.0) + 1.0);
    float a = common_hash12(p);
    float b = common_hash12(p + vec2(1.0, 0.0));
    float c = common_hash12(p + vec2(0.0, 1.0));
    float d = common_hash12(p + vec2(1.0, 1.0));
    float k1 = b - a;
    float k2 = c - a;
    float k4 = a - b - c + d;
    return vec3(-1.0 + 2.0 * (a + k1 * u.x + k2 * u.y + k4 * u.x * u.y),
                2.0 * du * vec2(k1 + k4 * u.y, k2 + k4 * u.x));
}

vec3 fbmd(vec2 x)
{
    float height = 0.0;
    vec2 slope = vec2(0.0);
    float amplitude = FIRST_AMPLITUDE;
    mat2 m = mat2(1.0);  // the turned-and-scaled domain so far, for the chain rule
    for (int i = 0; i < OCTAVES; ++i) {
        vec3 n = noised(x);
        height += amplitude * n.x;
        slope += amplitude * m * n.yz;
        amplitude *= GAIN;
        x = LACUNARITY * OCTAVE_TURN * x;
        m = LACUNARITY * OCTAVE_TURN_INVERSE * m;
    }
    return vec3(height, slope);
}
