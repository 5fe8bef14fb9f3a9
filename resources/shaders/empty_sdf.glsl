float fScene(in vec3 p, in float lod)
{
    return 999999999.0;
}
