// Helpers every bounded SDF object program shares: the march settings, surface normals
// and ambient occlusion of the object's field. The shape source, compiled after this
// file, defines fSceneCheap.
//   fNormalCheap(p, lod)   tetrahedral four-sample normal, step 3.
//   fNormal(p, lod)        central-difference normal, step 10.1 (six samples).
//   ambientOcclusion(p, n, maxDist, falloff)  four hemisphere samples up to maxDist; 1 = open.
//   sdfBoxSpan(o, d, mint)  where the ray leaves the object's box (returned) and enters it
//                           (mint), for the box as placed by uToWorld, turned or not.
//   sdfFragmentRay(eye, fragment)  the ray from the eye through a fragment of the box's
//                           faces: its unit direction, where it leaves the box, and whether
//                           the fragment lies on a face where a ray from outside enters.
//   sdfMarch(o, d, maxt, eps, t)  marches the field from the camera; true with the distance
//                           t on a hit (materialID then describes the hit point).
//   SDF_VERT                whole vertex stage: the cube placed by uToWorld, output frag_Position.
layout(location = 2) uniform mat4 uToWorld;
layout(location = 3) uniform vec3 uMinAABB;
layout(location = 4) uniform vec3 uMaxAABB;
layout(location = 5) uniform vec3 uSDFOrigin;
layout(location = 6) uniform int uRaymarchIterations;
layout(location = 7) uniform float uStepScale;
layout(location = 9) uniform float uLod;
layout(location = 10) uniform int uID;

float fSceneCheap(in vec3 p, in float lod);

// Tetrahedral normal estimate with samples `step` away from p.
vec3 common_tetraNormal(vec3 p, float lod, float step)
{
    vec2 e = vec2(1.0, -1.0) * step;
    return normalize(e.xyy * fSceneCheap(p + e.xyy, lod) + e.yyx * fSceneCheap(p + e.yyx, lod) +
                     e.yxy * fSceneCheap(p + e.yxy, lod) + e.xxx * fSceneCheap(p + e.xxx, lod));
}

vec3 fNormalCheap(vec3 p, float lod)
{
    return common_tetraNormal(p, lod, 3.0);
}

vec3 fNormal(vec3 p, float lod)
{
    const vec2 e = vec2(10.1, 0.0);
    return normalize(vec3(fSceneCheap(p + e.xyy, lod) - fSceneCheap(p - e.xyy, lod),
                          fSceneCheap(p + e.yxy, lod) - fSceneCheap(p - e.yxy, lod),
                          fSceneCheap(p + e.yyx, lod) - fSceneCheap(p - e.yyx, lod)));
}

float common_aoHash(float x)
{
    vec3 p3 = fract(vec3(x) * 0.1031);
    p3 += dot(p3, p3.yzx + 19.19);
    return fract((p3.x + p3.y) * p3.z);
}

// Unit vector from two numbers in 0..1.
vec3 common_randomSphereDir(vec2 r)
{
    float s = r.x * 6.2831853;
    float u = r.y * 2.0 - 1.0;
    return vec3(sin(s), cos(s), u) / sqrt(1.0 + u * u);
}

vec3 common_randomHemisphereDir(vec3 n, float x)
{
    vec3 v = common_randomSphereDir(vec2(common_aoHash(x + 1.0), common_aoHash(x + 2.0)));
    return v * sign(dot(v, n));
}

float ambientOcclusion(vec3 p, vec3 n, float maxDist, float falloff)
{
    float ao = 0.0;
    for (int i = 0; i < 4; ++i) {
        float l = common_aoHash(float(i)) * maxDist;
        vec3 r = normalize(n + common_randomHemisphereDir(n, l) * 0.75) * l;
        ao += (l - max(fSceneCheap(p + r, 0.0), 0.0)) / maxDist * falloff;
    }
    return clamp(1.0 - ao / 4.0, 0.0, 1.0);
}

// Slab test against the box itself, in its own frame where it is the cube -1..1. (The
// images of two opposite corners bound only an unturned box: turned, their span can cut
// through the shape, down to nothing at 45 degrees.) The map is affine, so the ray keeps
// its parameter t.
float sdfBoxSpan(vec3 o, vec3 d, out float mint)
{
    mat4 toBox = inverse(uToWorld);
    vec3 boxOrigin = (toBox * vec4(o, 1.0)).xyz;
    vec3 boxDirection = (toBox * vec4(d, 0.0)).xyz;
    vec3 tmin = (-1.0 - boxOrigin) / boxDirection;
    vec3 tmax = (1.0 - boxOrigin) / boxDirection;
    vec3 enter = min(tmin, tmax);
    vec3 leave = max(tmin, tmax);
    mint = max(max(enter.x, enter.y), enter.z);
    return min(min(leave.x, leave.y), leave.z);
}

struct SdfRay {
    vec3 direction;
    float leave;     // where the ray leaves the box
    bool entryFace;  // the eye is outside the box and the ray leaves it beyond this fragment
};

// Seen from outside, the ray through a face where it enters the box also crosses the face
// where it leaves: a program can march from one of the two alone.
SdfRay sdfFragmentRay(vec3 eye, vec3 fragment)
{
    vec3 toFragment = fragment - eye;
    SdfRay ray;
    ray.direction = normalize(toFragment);
    float enter;
    ray.leave = sdfBoxSpan(eye, ray.direction, enter);
    ray.entryFace = enter >= 0.0 && ray.leave > length(toFragment) + 0.1;
    return ray;
}

// Sphere tracing from o (the camera) with over-relaxation uStepScale: a step that overshoots
// (the unbounding spheres of the last two points stop overlapping) steps back and the march
// goes on unrelaxed. A camera inside the shape marches the negated field. A ray that never
// gets within eps still hits at its best point when that point's distance / t was below
// PIXEL_ERROR.
bool sdfMarch(vec3 o, vec3 d, float maxt, float eps, out float t)
{
    const float PIXEL_ERROR = 0.001;
    float stepScale = uStepScale;
    float fieldSign = sign(fSceneCheap(o - uSDFOrigin, uLod));
    float prevD = 0.0;
    float stepLength = 0.0;
    float candidateError = 9999999.0;
    float candidateT = 0.0;
    t = 0.0;
    for (int i = 0; i < uRaymarchIterations && t < maxt; ++i) {
        float signedD = fieldSign * fSceneCheap(o + t * d - uSDFOrigin, uLod);
        float currentD = abs(signedD);
        bool stepFail = stepScale > 1.0 && currentD + prevD < stepLength;
        if (stepFail) {
            stepLength -= stepScale * stepLength;
            stepScale = 1.0;
        } else {
            stepLength = stepScale * signedD;
        }
        prevD = currentD;
        // The camera's own point (t = 0) is never a candidate.
        float error = t > 0.0 ? currentD / t : 1.0e30;
        if (!stepFail && error < candidateError) {
            candidateError = error;
            candidateT = t;
        }
        if (currentD <= eps) return true;
        t += stepLength;
    }
    if (candidateError < PIXEL_ERROR) {
        t = candidateT;
        fSceneCheap(o + t * d - uSDFOrigin, uLod);  // materialID as at the candidate point
        return true;
    }
    return false;
}

#define SDF_VERT \
layout(location = 0) in vec4 in_Position; \
out vec3 frag_Position; \
void main() \
{ \
    vec4 world = uToWorld * vec4(in_Position.xyz, 1.0); \
    frag_Position = world.xyz; \
    gl_Position = u_WorldToClip * world; \
}
