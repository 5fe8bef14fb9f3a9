// Dirt sprite 1: a warm wedge-shaped smudge.
#ifdef VERTEX
PP_VERT
#endif
#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec2 st = 2.0 * UV - 1.0;
    st.x = 1.0 - abs(st.x) + st.y;
    float q = atan(st.x, 4.0 * st.y);
    out_Color = vec4(smoothstep(0.0, 0.6, q) * 0.1, smoothstep(0.2, 0.5, q) * 0.4, smoothstep(0.3, 0.7, q) * 0.3, 0.9);
}
#endif
