// The ship variant of the bounded SDF render: hit distance and occlusion radius follow the
// shape's uScale, the hit is refined by one step to the pixel footprint, the normal step
// grows with distance, and with uOptimize = 0 the ship is lit and fogged here (pre-lit for
// the shading pass). The shape source declares uScale (666) and uSDFRot (100) and provides
// getMaterial2. The box discard applies only when uOptimize > 0.
layout(location = 101) uniform float uOptimize;

#ifdef VERTEX
SDF_VERT
#endif

#ifdef FRAGMENT
const float HIT_DISTANCE = 0.0055;  // times uScale
const float AO_DISTANCE = 0.28;     // times uScale
const float AO_FALLOFF = 2.0;
const vec3 SUN = vec3(11.0, 1.5, 0.7);

in vec3 frag_Position;
GBUFFER_OUTPUTS

void main()
{
    vec3 o = u_CameraPosition;
    SdfRay ray = sdfFragmentRay(o, frag_Position);
    vec3 d = ray.direction;
    if (uOptimize > 0.0 && ray.entryFace) discard;
    // The march starts at the camera, so the box face where the ray enters and the one where
    // it leaves would march the same pixel twice. A camera outside the box sees the entering
    // faces from their front; inside it sees back faces only. Marching back faces alone
    // gives the same picture at half the work, also where the slab test above (which
    // bounds a turned box by two of its corners only) cannot tell the faces apart.
    if (gl_FrontFacing) discard;

    float t;
    if (!sdfMarch(o, d, ray.leave, HIT_DISTANCE * uScale, t)) discard;
    // Settle on the surface, one pixel footprint short of it. Near the camera that step can
    // reach back past the eye; t stays at 0 or more so the fog's pow(t, ...) stays defined.
    float footprint = common_pixelFootprint(t, u_FOV, u_ScreenSize.x);
    t = max(t + fSceneCheap(o + t * d - uSDFOrigin, 0.0) - footprint, 0.0);
    vec3 p = o + t * d;
    gl_FragDepth = common_windowDepth(p, u_WorldToClip);
    if (uLod > 1.0) return;

    float lod = min(t, 500.0) / 300.0;
    vec3 n = common_tetraNormal(p - uSDFOrigin, lod, 0.05 + lod * 0.2);
    float ao = ambientOcclusion(p - uSDFOrigin, n, AO_DISTANCE * uScale, AO_FALLOFF);
    out_AO = ao * ao * ao * ao * 32.0;
    vec3 albedo;
    getMaterial2(p, ao, albedo, out_Specular, out_RME);
    if (uOptimize == 0.0) {
        vec3 s = normalize(SUN);
        vec3 sky = common_sky_impl(vec3(0.0), d, s, 10.0);
        float fogmix = clamp(pow(t, 1.57) * 1.0e-8, 0.0, 1.0);
        albedo = mix(albedo * max(0.01, 0.6 + dot(s, n)), sky, fogmix);
        out_RME.z = clamp(fogmix, 0.0, 1.0);
    }
    out_Albedo = albedo;
    out_Normal = 0.5 * n + 0.5;
}
#endif
