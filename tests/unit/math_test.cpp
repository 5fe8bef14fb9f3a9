// The math library's conventions: rotation senses, lookAt with offset, perspective's
// element 15, inverse and in-place products.
#include "view/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707963f;

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectMatrixNear(const Mat4& a, const Mat4& b, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

}  // namespace

TEST(Math, RotationSenses) {
    struct Case {
        void (*rotate)(Mat4&, float);
        Vec3 in, out;
    } cases[] = {
        {rotateZ, {1, 0, 0}, {0, -1, 0}},
        {rotateX, {0, 1, 0}, {0, 0, 1}},
        {rotateY, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Mat4 m = kIdentity;
        c.rotate(m, kHalfPi);
        expectNear(transformPoint(m, c.in), c.out);
    }
}

TEST(Math, InstanceChainScalesFirstAndTranslatesLast) {
    Mat4 m = kIdentity;
    translate(m, 10, 0, 0);
    rotateY(m, kHalfPi);
    scale(m, 2, 2, 2);
    expectNear(transformPoint(m, {0, 0, 1}), {12, 0, 0}, 1e-5f);
}

TEST(Math, NormalizeLeavesZeroAlone) {
    Vec3 zero(0.0f);
    normalize(zero);
    expectNear(zero, {0, 0, 0}, 0);
    Vec3 v(3, 0, 4);
    normalize(v);
    expectNear(v, {0.6f, 0, 0.8f});
}

TEST(Math, LookAtWithAndWithoutOffset) {
    expectMatrixNear(lookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}), kIdentity);
    Mat4 shifted = kIdentity;
    shifted[12] = -1;
    expectMatrixNear(lookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}), shifted);
    // A forward offset moves the eye along the view direction without turning the view.
    const Mat4 back = lookAt({5, 0, 0}, {6, 0, 0}, {0, 1, 0}, {0, 0, -100});
    const Mat4 plain = lookAt({5, 0, 0}, {6, 0, 0}, {0, 1, 0}, {0, 0, 0});
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(back[i], plain[i], 1e-6f);
    expectNear(transformPoint(back, {-95, 0, 0}), {0, 0, 0}, 1e-4f);
}

// The basis of an eye looking along +X with a long, tilted up vector: unit vectors, right
// handed, up made square to the view; moving along it goes right, up and forward.
TEST(Math, CameraBasisIsUnitRightUpForward) {
    const CameraBasis b = cameraBasis({5, 0, 0}, {9, 0, 0}, {0, 3, 3});
    expectNear(b.forward, {1, 0, 0});
    expectNear(b.side, {0, -0.70710678f, 0.70710678f});
    expectNear(b.up, {0, 0.70710678f, 0.70710678f});
    expectNear(moveAlong(b, {5, 0, 0}, {2, 0, 0}), {5, -1.41421356f, 1.41421356f});
    expectNear(moveAlong(b, {5, 0, 0}, {0, 0, 10}), {15, 0, 0});
}

TEST(Math, PerspectiveKeepsElement15) {
    const Mat4 p = perspective(90, 1, 1, 3);
    EXPECT_NEAR(p[0], 1, 1e-6f);
    EXPECT_NEAR(p[5], 1, 1e-6f);
    EXPECT_NEAR(p[10], -2, 1e-6f);
    EXPECT_NEAR(p[14], -3, 1e-6f);
    EXPECT_EQ(p[11], -1);
    EXPECT_EQ(p[15], 1);
    EXPECT_NEAR(double(degToRad(180.0)), 3.141592653589793, 1e-15);
}

TEST(Math, InverseAndInPlaceProducts) {
    Mat4 m = kIdentity;
    translate(m, 1, 2, 3);
    rotateX(m, 0.3f);
    rotateZ(m, 1.1f);
    scale(m, 2, 3, 4);
    expectMatrixNear(multiply(m, inverse(m)), kIdentity, 1e-5f);
    Mat4 a = m;
    const Mat4 product = multiply(m, m);
    a = multiply(a, a);
    expectMatrixNear(a, product, 0);
    EXPECT_NEAR(determinant(m), 24.0f, 1e-4f);
    EXPECT_FALSE(std::isfinite(inverse(kZeroMatrix)[0]));
}
