// math.h: single-precision vectors and column-major 4x4 matrices in the GL conventions.
//
// Column vectors, column-major storage (row i, column j is element 4*j + i, so the
// translation of an affine matrix sits in elements 12..14), right-handed eye space
// looking down -Z, clip depth -1..1. In-place transforms multiply on the right: calling
// translate, rotateX, rotateY, rotateZ, scale gives T*Rx*Ry*Rz*S, which scales a point
// first and translates it last.
//
//   Vec3: a - b, a + b, v * s, v *= s, v += w, normalize(v) (in place; zero stays zero),
//         cross(a, b).
//   Vec4: (x, y, z, w); from a Vec3 with w = 1; default (0, 0, 0, 1).
//   Mat4: multiply(a, b) = a*b (safe to assign back to an operand), s * m, determinant,
//         inverse (adjugate / determinant, no singular check), transformPoint (w ignored,
//         no divide), translate / rotateX / rotateY / rotateZ / scale (in place, on the
//         right; rotateZ turns +X toward -Y for a positive angle), lookAt(eye, target, up,
//         offset) (the offset moves the eye along the camera's own axes, not the aim),
//         perspective(fovDegrees, aspect, near, far) (element 15 stays 1), degToRad.
//   CameraBasis: a camera's right (side), true up and viewing direction (forward), unit
//         vectors. cameraBasis(eye, target, up) is the one every view is built on;
//         moveAlong(basis, p, offset) = p + side*offset.x + up*offset.y + forward*offset.z;
//         viewMatrix(basis, eye) the view from `eye` along the basis. lookAt is viewMatrix
//         from the eye moved along its basis by the offset.
//   truncateToInt(v)  toward zero, like every float-to-integer conversion of the show
//         (track values used as indices); NaN and values beyond the int range give INT_MIN,
//         which no index table accepts.
#pragma once

struct Vec3 {
    float x, y, z;
    Vec3() = default;  // components unset: every use assigns before it reads
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3(float v) : x(v), y(v), z(v) {}
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr explicit Vec4(const Vec3& v) : x(v.x), y(v.y), z(v.z), w(1) {}
};

struct Mat4 {
    float m[16];  // column-major
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    float at(int row, int column) const { return m[4 * column + row]; }
};

struct CameraBasis {
    Vec3 side, up, forward;
};

extern const Mat4 kIdentity;
extern const Mat4 kZeroMatrix;

Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& v, float s);
Vec3& operator*=(Vec3& v, float s);
Vec3& operator+=(Vec3& v, const Vec3& w);
void normalize(Vec3& v);
Vec3 cross(const Vec3& a, const Vec3& b);

Mat4 multiply(const Mat4& a, const Mat4& b);
Mat4 operator*(float s, const Mat4& m);
float determinant(const Mat4& m);
Mat4 inverse(const Mat4& m);
Vec3 transformPoint(const Mat4& m, const Vec3& p);
void translate(Mat4& m, float x, float y, float z);
void rotateX(Mat4& m, float angle);
void rotateY(Mat4& m, float angle);
void rotateZ(Mat4& m, float angle);
void scale(Mat4& m, float x, float y, float z);
CameraBasis cameraBasis(const Vec3& eye, const Vec3& target, const Vec3& up);
Vec3 moveAlong(const CameraBasis& basis, const Vec3& point, const Vec3& offset);
Mat4 viewMatrix(const CameraBasis& basis, const Vec3& eye);
Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up, const Vec3& offset);
Mat4 perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
long double degToRad(double degrees);
int truncateToInt(float value);
