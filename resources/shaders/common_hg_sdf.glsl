// Signed-distance primitives, domain operators and boolean operators for the shape
// sources and the structure terrains.
//
// Conventions (every function):
// - Primitives are named f<Shape>, take the point p first, then their sizes, and return
//   the signed distance (negative inside). They are centred at the origin; round shapes
//   stand along the y axis (swizzle p, e.g. p.yxz, to lay them along x).
// - Domain operators are named p<Op>: they change p in place (inout) and return the
//   index of the cell p fell into, where that is meaningful.
// - Boolean operators are named fOp<Op>: they take two distances a, b and then the
//   size of the blend (r) and, for stairs, the step count (n).
//
// Names defined here besides the functions: PI, TAU, sgn, vmax.

const float PI = 3.14159265;
const float TAU = 2.0 * PI;
const float SQRT_HALF = 0.70710678;

// -1 for negative x, +1 otherwise (never 0, unlike sign()).
float sgn(float x)
{
    return x < 0.0 ? -1.0 : 1.0;
}

// The largest component.
float vmax(vec2 v)
{
    return max(v.x, v.y);
}

// The largest component.
float vmax(vec3 v)
{
    return max(max(v.x, v.y), v.z);
}

// ---- Primitives ----

// Sphere of radius r.
float fSphere(vec3 p, float r)
{
    return length(p) - r;
}

// Plane through the point -n * distanceFromOrigin with unit normal n (positive on n's side).
float fPlane(vec3 p, vec3 n, float distanceFromOrigin)
{
    return dot(p, n) + distanceFromOrigin;
}

// Box with half-extents b, distance in the max norm: exact inside and on the faces,
// too small near edges and corners. Cheaper than fBox.
float fBoxCheap(vec3 p, vec3 b)
{
    return vmax(abs(p) - b);
}

// Box with half-extents b, exact everywhere.
float fBox(vec3 p, vec3 b)
{
    vec3 d = abs(p) - b;
    return length(max(d, vec3(0.0))) + vmax(min(d, vec3(0.0)));
}

// Rectangle with half-extents b in the plane (2D).
float fBox2(vec2 p, vec2 b)
{
    vec2 d = abs(p) - b;
    return length(max(d, vec2(0.0))) + vmax(min(d, vec2(0.0)));
}

// Cylinder of radius r along y, from y = -height to y = height (flat caps).
float fCylinder(vec3 p, float r, float height)
{
    float radial = length(p.xz) - r;
    return max(radial, abs(p.y) - height);
}

// Capsule of radius r around the y segment from -c to c (round caps).
float fCapsule(vec3 p, float r, float c)
{
    float side = length(p.xz) - r;
    float cap = length(vec3(p.x, abs(p.y) - c, p.z)) - r;
    return abs(p.y) < c ? side : cap;
}

// Torus in the xz plane: tube radius smallRadius, ring radius largeRadius.
float fTorus(vec3 p, float smallRadius, float largeRadius)
{
    return length(vec2(length(p.xz) - largeRadius, p.y)) - smallRadius;
}

// Cone along y: base disc of the given radius at y = 0, tip at y = height.
float fCone(vec3 p, float radius, float height)
{
    vec2 q = vec2(length(p.xz), p.y);  // (distance from the axis, height)
    vec2 tip = q - vec2(0.0, height);
    vec2 sideNormal = normalize(vec2(height, radius));
    float d = max(dot(tip, sideNormal), -q.y);
    // Position along the slanted side, measured from the tip toward the base rim.
    float along = dot(tip, vec2(sideNormal.y, -sideNormal.x));
    float sideLength = length(vec2(height, radius));
    if (q.y > height && along < 0.0) d = max(d, length(tip));  // nearest point: the tip
    if (q.x > radius && along > sideLength) d = max(d, length(q - vec2(radius, 0.0)));  // the rim
    return d;
}

// ---- Domain operators ----

// Rotates p by the angle a (radians): p = cos(a) p + sin(a) (p.y, -p.x).
void pR(inout vec2 p, float a)
{
    p = cos(a) * p + sin(a) * vec2(p.y, -p.x);
}

// Repeats space along one axis in cells of the given size centred on 0; returns the cell.
float pMod1(inout float p, float size)
{
    float halfSize = size * 0.5;
    float c = floor((p + halfSize) / size);
    p = mod(p + halfSize, size) - halfSize;
    return c;
}

// pMod1 with every second cell mirrored, so neighbouring cells meet seamlessly.
float pModMirror1(inout float p, float size)
{
    float halfSize = size * 0.5;
    float c = floor((p + halfSize) / size);
    p = mod(p + halfSize, size) - halfSize;
    p *= mod(c, 2.0) * 2.0 - 1.0;
    return c;
}

// Repeats only for p >= 0; the negative half-space is left as it is. Returns the cell.
float pModSingle1(inout float p, float size)
{
    float halfSize = size * 0.5;
    float c = floor((p + halfSize) / size);
    if (p >= 0.0) p = mod(p + halfSize, size) - halfSize;
    return c;
}

// Repeats only in cells start..stop; outside them p continues from the end cells.
float pModInterval1(inout float p, float size, float start, float stop)
{
    float halfSize = size * 0.5;
    float c = floor((p + halfSize) / size);
    p = mod(p + halfSize, size) - halfSize;
    if (c > stop) {
        p += size * (c - stop);
        c = stop;
    }
    if (c < start) {
        p += size * (c - start);
        c = start;
    }
    return c;
}

// Repeats space in the plane in size.x by size.y cells centred on 0; returns the cell.
vec2 pMod2(inout vec2 p, vec2 size)
{
    vec2 c = floor((p + size * 0.5) / size);
    p = mod(p + size * 0.5, size) - size * 0.5;
    return c;
}

// Repeats around the origin in `repetitions` equal sectors; the first sector is centred on
// +x. Returns the sector index (negative indices of the far half are made positive).
float pModPolar(inout vec2 p, float repetitions)
{
    float sector = TAU / repetitions;
    float a = atan(p.y, p.x) + sector * 0.5;
    float r = length(p);
    float c = floor(a / sector);
    a = mod(a, sector) - sector * 0.5;
    p = vec2(cos(a), sin(a)) * r;
    if (abs(c) >= repetitions * 0.5) c = abs(c);
    return c;
}

// ---- Boolean operators ----

// Union of a and b with a 45-degree chamfer of size r at the seam.
float fOpUnionChamfer(float a, float b, float r)
{
    return min(min(a, b), (a - r + b) * SQRT_HALF);
}

// Intersection of a and b with a 45-degree chamfer of size r at the seam.
float fOpIntersectionChamfer(float a, float b, float r)
{
    return max(max(a, b), (a + r + b) * SQRT_HALF);
}

// a minus b with a 45-degree chamfer of size r at the seam.
float fOpDifferenceChamfer(float a, float b, float r)
{
    return fOpIntersectionChamfer(a, -b, r);
}

// Union of a and b with a quarter-circle fillet of radius r at the seam.
float fOpUnionRound(float a, float b, float r)
{
    vec2 u = max(vec2(r - a, r - b), vec2(0.0));
    return max(r, min(a, b)) - length(u);
}

// Intersection of a and b with a quarter-circle rounding of radius r at the seam.
float fOpIntersectionRound(float a, float b, float r)
{
    vec2 u = max(vec2(r + a, r + b), vec2(0.0));
    return min(-r, max(a, b)) + length(u);
}

// a minus b with a quarter-circle rounding of radius r at the seam.
float fOpDifferenceRound(float a, float b, float r)
{
    return fOpIntersectionRound(a, -b, r);
}

// Union of a and b whose seam, over a width r, is cut into n stair steps.
float fOpUnionStairs(float a, float b, float r, float n)
{
    float s = r / n;
    float u = b - r;
    return min(min(a, b), 0.5 * (u + a + abs(mod(u - a + s, 2.0 * s) - s)));
}

// Intersection of a and b with n stair steps over a width r at the seam.
float fOpIntersectionStairs(float a, float b, float r, float n)
{
    return -fOpUnionStairs(-a, -b, r, n);
}

// a minus b with n stair steps over a width r at the seam.
float fOpDifferenceStairs(float a, float b, float r, float n)
{
    return -fOpUnionStairs(-a, b, r, n);
}
