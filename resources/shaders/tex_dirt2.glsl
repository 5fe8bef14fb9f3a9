// Dirt sprite 2: a rippled streak.
#ifdef VERTEX
PP_VERT
#endif
#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec2 st = 2.0 * UV - 1.0;
    float s0 = sin(60.0 * st.x);  // taken before either coordinate changes
    st.y += 0.013 * s0;
    st.x -= 0.063 * s0;
    st.x = atan(0.1 * st.x, 0.12 * st.y);
    float q = length(st);
    out_Color = vec4(1.0 - smoothstep(0.0, 0.8, q), 1.0 - smoothstep(0.2, 0.45, q), 1.0 - smoothstep(0.3, 0.5, q), 0.9);
}
#endif
