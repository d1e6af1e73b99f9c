#include "platform/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr float pi = std::numbers::pi_v<float>;

void ExpectNear(const VECTOR3& a, const VECTOR3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const MATRIX& a, const MATRIX& b, float eps = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], eps) << "element " << r << c;
}
} // namespace

TEST(Math, YawQuarterTurnTakesPlusXToMinusZ)
{
    MATRIX yaw = MatrixRotationYawPitchRoll(pi / 2, 0, 0);
    ExpectNear(Vec3TransformNormal({1, 0, 0}, yaw), {0, 0, -1});
    ExpectNear(Vec3TransformNormal({0, 0, 1}, yaw), {1, 0, 0});
}

TEST(Math, YawPitchRollAppliesRollThenPitchThenYaw)
{
    float yaw = 0.3f, pitch = -0.7f, roll = 1.1f;
    MATRIX expected =
        MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)), MatrixRotationY(yaw));
    ExpectNear(MatrixRotationYawPitchRoll(yaw, pitch, roll), expected);
    // A quarter pitch tips +Y onto +Z.
    ExpectNear(Vec3TransformNormal({0, 1, 0}, MatrixRotationX(pi / 2)), {0, 0, 1});
}

TEST(Math, TransformsComposeAsRowVectors)
{
    MATRIX world = MatrixMultiply(MatrixScaling(2, 2, 2), MatrixTranslation(10, 0, -5));
    ExpectNear(Vec3TransformCoord({1, 1, 1}, world), {12, 2, -3});
    ExpectNear(Vec3TransformNormal({1, 1, 1}, world), {2, 2, 2});
}

TEST(Math, InverseUndoesAndSingularIsRefused)
{
    MATRIX m = MatrixMultiply(MatrixMultiply(MatrixScaling(2, 3, 4), MatrixRotationYawPitchRoll(0.4f, 0.2f, -0.9f)),
                              MatrixTranslation(5, -6, 7));
    MATRIX inverse;
    float det = 0;
    ASSERT_TRUE(MatrixInverse(inverse, m, &det));
    EXPECT_NEAR(det, 24.0f, 1e-3f);
    ExpectNear(MatrixMultiply(m, inverse), MatrixIdentity(), 1e-5f);

    MATRIX untouched = MatrixIdentity();
    EXPECT_FALSE(MatrixInverse(untouched, MatrixScaling(1, 0, 1)));
    EXPECT_EQ(untouched, MatrixIdentity());
}

TEST(Math, NormaliseKeepsZeroAtZero)
{
    ExpectNear(Vec3Normalize({0, 0, 0}), {0, 0, 0});
    ExpectNear(Vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
    PLANE zero = PlaneNormalize({0, 0, 0, 5});
    EXPECT_EQ(zero, (PLANE{0, 0, 0, 0}));
}

TEST(Math, LookAtAndPerspectiveMapTheTargetToTheScreenCentre)
{
    VECTOR3 eye{10, 20, -30}, at{1, 2, 3};
    MATRIX view = MatrixLookAtLH(eye, at, {0, 1, 0});
    // The target lies straight ahead on +Z in view space, at its distance.
    ExpectNear(Vec3TransformCoord(at, view), {0, 0, Vec3Length(at - eye)}, 1e-4f);
    ExpectNear(Vec3TransformCoord(eye, view), {0, 0, 0}, 1e-4f);

    MATRIX projection = MatrixPerspectiveFovLH(pi / 4, 800.0f / 600.0f, 1.0f, 100.0f);
    // Near plane maps to depth 0, far plane to depth 1.
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, projection).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 100}, projection).z, 1.0f, 1e-6f);

    VIEWPORT viewport{0, 0, 800, 600, 0, 1};
    VECTOR3 screen = Vec3Project(at, viewport, projection, view, MatrixIdentity());
    EXPECT_NEAR(screen.x, 400.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 300.0f, 1e-3f);
    // Up in the world is up on screen: smaller y.
    VECTOR3 above = Vec3Project(at + VECTOR3{0, 1, 0}, viewport, projection, view, MatrixIdentity());
    EXPECT_LT(above.y, 300.0f);
}

TEST(Math, OrthoMapsTheBoxToClipSpace)
{
    MATRIX ortho = MatrixOrthoLH(256, 256, 0, 1);
    ExpectNear(Vec3TransformCoord({128, -128, 1}, ortho), {1, -1, 1});
    ExpectNear(Vec3TransformCoord({0, 0, 0}, ortho), {0, 0, 0});
}

TEST(Math, PlanesFromPointsAndPointNormal)
{
    PLANE ground = PlaneFromPointNormal({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(ground, (PLANE{0, 1, 0, 0}));
    // Counter-clockwise seen from above in a left-handed frame: (0,0,0) → (0,0,1) → (1,0,0) faces up.
    PLANE up = PlaneFromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    EXPECT_NEAR(up.b, 1.0f, 1e-6f);
    EXPECT_NEAR(up.d, -2.0f, 1e-6f);
}

// The minimap outline shoots rays from the eye and meets the ground plane; the line is infinite, so a
// point beyond the segment still counts, and a parallel line does not.
TEST(Math, PlaneIntersectLine)
{
    PLANE ground = PlaneFromPointNormal({0, 0, 0}, {0, 1, 0});
    VECTOR3 hit;
    ASSERT_TRUE(PlaneIntersectLine(hit, ground, {10, 50, -10}, {20, 40, -20}));
    ExpectNear(hit, {60, 0, -60}, 1e-4f);
    ASSERT_TRUE(PlaneIntersectLine(hit, ground, {0, 5, 0}, {0, 10, 0}));
    ExpectNear(hit, {0, 0, 0});
    EXPECT_FALSE(PlaneIntersectLine(hit, ground, {0, 5, 0}, {7, 5, 3}));
}

TEST(Math, BoxBoundProbe)
{
    VECTOR3 lo{-1, -1, -1}, hi{1, 1, 1};
    struct Case
    {
        VECTOR3 origin, direction;
        bool hit;
    } cases[] = {
        {{0, 10, 0}, {0, -1, 0}, true},     // straight down onto it
        {{0, 10, 0}, {0, 1, 0}, false},     // pointing away
        {{0, 0, 0}, {1, 0, 0}, true},       // starting inside
        {{5, 10, 0}, {0, -1, 0}, false},    // passing beside
        {{1, 10, 1}, {0, -1, 0}, true},     // grazing an edge
        {{-5, 0, -5}, {1, 0, 1}, true},     // diagonal through the centre
        {{-5, 2, -5}, {1, 0, 1}, false},    // diagonal above
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxBoundProbe(lo, hi, c.origin, c.direction), c.hit)
            << c.origin.x << "," << c.origin.y << "," << c.origin.z;
}

// Picking snaps to grid corners from u and v: u must weight the second corner and v the third.
TEST(Math, IntersectTriBarycentrics)
{
    VECTOR3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 0, -1};
    float u, v, distance;
    ASSERT_TRUE(IntersectTri(p0, p1, p2, {0.7f, 10, -0.2f}, {0, -1, 0}, u, v, distance));
    EXPECT_NEAR(u, 0.7f, 1e-5f);
    EXPECT_NEAR(v, 0.2f, 1e-5f);
    EXPECT_NEAR(distance, 10.0f, 1e-5f);
    // Both faces count.
    ASSERT_TRUE(IntersectTri(p0, p1, p2, {0.2f, -3, -0.2f}, {0, 1, 0}, u, v, distance));
    EXPECT_NEAR(distance, 3.0f, 1e-5f);
    // Distance is measured in units of the direction's length.
    ASSERT_TRUE(IntersectTri(p0, p1, p2, {0.2f, 10, -0.2f}, {0, -2, 0}, u, v, distance));
    EXPECT_NEAR(distance, 5.0f, 1e-5f);
    EXPECT_FALSE(IntersectTri(p0, p1, p2, {0.8f, 10, -0.8f}, {0, -1, 0}, u, v, distance)); // outside
    EXPECT_FALSE(IntersectTri(p0, p1, p2, {0.2f, 10, -0.2f}, {0, 1, 0}, u, v, distance));  // behind
}

TEST(Math, QuaternionRotationAndSlerp)
{
    float half = pi / 4; // a quarter turn about Y
    QUATERNION q{0, std::sin(half), 0, std::cos(half)};
    ExpectNear(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(q)),
               Vec3TransformNormal({1, 0, 0}, MatrixRotationY(pi / 2)));
    QUATERNION identity{};
    QUATERNION mid = QuaternionSlerp(identity, q, 0.5f);
    ExpectNear(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(mid)),
               Vec3TransformNormal({1, 0, 0}, MatrixRotationY(pi / 4)));
    // The opposite sign of the same rotation takes the short way too.
    QUATERNION negated{-q.x, -q.y, -q.z, -q.w};
    QUATERNION midNeg = QuaternionSlerp(identity, negated, 0.5f);
    ExpectNear(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(midNeg)),
               Vec3TransformNormal({1, 0, 0}, MatrixRotationY(pi / 4)));
}
