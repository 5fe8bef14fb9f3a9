// Draws a bounded SDF object into the G-buffer: the box's fragments march the shape
// source's field from the camera and write its material, normal, occlusion and depth.
// Seen from outside, only the faces where the ray leaves the box march, so each pixel is
// marched once; with the camera inside the box every fragment marches.
layout(location = 100) uniform vec3 uSDFRot;

#ifdef VERTEX
SDF_VERT
#endif

#ifdef FRAGMENT
const float HIT_DISTANCE = 0.1;
const float AO_DISTANCE = 5.0;
const float AO_FALLOFF = 2.0;

in vec3 frag_Position;
GBUFFER_OUTPUTS

void main()
{
    vec3 o = u_CameraPosition;
    SdfRay ray = sdfFragmentRay(o, frag_Position);
    vec3 d = ray.direction;
    if (ray.entryFace) discard;

    float t;
    if (!sdfMarch(o, d, ray.leave, HIT_DISTANCE, t)) discard;
    vec3 p = o + t * d;
    gl_FragDepth = common_windowDepth(p, u_WorldToClip);
    if (uLod > 1.0) return;

    getMaterial(out_Albedo, out_Specular, out_RME);
    vec3 n = fNormalCheap(p - uSDFOrigin, uLod);
    out_Normal = 0.5 * n + 0.5;
    out_AO = ambientOcclusion(p - uSDFOrigin, n, AO_DISTANCE, AO_FALLOFF);
}
#endif
