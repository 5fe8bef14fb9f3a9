// Sky-only terrain: a dark night-blue gradient with a small hard sun and its glaze.
// Every pixel is sky, written pre-lit at depth 1.0 so anything drawn later lies in front.

#ifdef VERTEX
TER_VERT
#endif

#ifdef FRAGMENT
TER_FRAG

const float SUN_DISC_GAIN = 100.0;
const float SUN_DISC_FALLOFF = 0.99991;  // keeps the disc small and its peak near 2.7
const float SUN_DISC_POWER = 40000.0;
const float GLAZE_POWER = 64.0;
const vec3 GLAZE_TINT = vec3(1.0, 0.9, 0.8) * 0.15;
const float SKY_HUE = 0.6;
const float DITHER = 0.001;

// Night sky toward rd for the unit sun direction s.
vec3 motherShipSky(vec3 rd, vec3 s)
{
    float shine = max(0.0, dot(s, rd));
    float hard = SUN_DISC_GAIN * pow(SUN_DISC_FALLOFF * shine, SUN_DISC_POWER);
    vec3 glaze = pow(shine, GLAZE_POWER) * GLAZE_TINT;
    vec3 blue = hsv2rgb(SKY_HUE, 0.6 + 0.4 * rd.y, sqrt(abs(rd.y)) * 0.01) * (1.0 - max(0.0, rd.y));
    return blue + hard + glaze;
}

void main()
{
    vec3 rd = normalize(rayDirection);
    vec3 colour = motherShipSky(rd, u_SunDirection) + DITHER * common_hash12(gl_FragCoord.xy + u_ScreenSize.z);
    common_writePreLit(colour, vec3(0.0, 1.0, 0.0), 1.0, 1.0);  // the sky has no surface: an upward normal
}
#endif
