// Tile texture: a 5 x 5 checker of soft bumps. Alpha keeps the signed product, so it goes
// negative between the bumps (the half-float target keeps it).
#ifdef VERTEX
PP_VERT
#endif
#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 out_Color;
const float kBumpsPerSide = 5.0;
void main()
{
    vec2 s = sin(UV * 2.0 * 3.14 * kBumpsPerSide);
    float r = s.x * s.y;
    out_Color = vec4(vec3(clamp(r, 0.0, 1.0)), r);
}
#endif
