// Dirt sprite 3: a soft round blot with a wavy rim.
#ifdef VERTEX
PP_VERT
#endif
#ifdef FRAGMENT
in vec2 UV;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec2 st = 2.0 * UV - 1.0;
    st.x += 0.013 * sin(60.0 * st.y);
    float q = length(st);
    out_Color = vec4(vec3(1.0 - smoothstep(0.0, 0.9, q)), 0.9);
}
#endif
