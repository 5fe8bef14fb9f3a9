// Hexagon sprite for the lens overlay: a filled hexagon of radius 0.4, alpha 0.3.
#ifdef VERTEX
PP_VERT
#endif
#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 out_Color;
const float kSides = 6.0;
const float kRadius = 0.4;
void main()
{
    vec2 st = 2.0 * UV - 1.0;
    float a = atan(st.x, st.y) + 3.14;
    float sector = 6.28 / kSides;
    float q = cos(floor(0.5 + a / sector) * sector - a) * length(st);
    float value = 1.0 - step(kRadius, q);
    out_Color = vec4(vec3(value), 0.3);
}
#endif
