#include "platform/math.h"

#include <cmath>
#include <utility>

float Vec3Dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

VECTOR3 Vec3Cross(const VECTOR3& a, const VECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Length(const VECTOR3& v) { return std::sqrt(Vec3Dot(v, v)); }

VECTOR3 Vec3Normalize(const VECTOR3& v)
{
    float length = Vec3Length(v);
    if (length == 0.0f) return {0, 0, 0};
    return v / length;
}

VECTOR3 Vec3Lerp(const VECTOR3& a, const VECTOR3& b, float s) { return a + (b - a) * s; }

VECTOR4 Vec4Transform(const VECTOR4& v, const MATRIX& m)
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
            v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
}

VECTOR3 Vec3TransformCoord(const VECTOR3& v, const MATRIX& m)
{
    VECTOR4 r = Vec4Transform({v.x, v.y, v.z, 1.0f}, m);
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

VECTOR3 Vec3TransformNormal(const VECTOR3& v, const MATRIX& m)
{
    VECTOR4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

VECTOR3 Vec3Project(const VECTOR3& v, const VIEWPORT& viewport, const MATRIX& projection, const MATRIX& view,
                    const MATRIX& world)
{
    MATRIX all = MatrixMultiply(MatrixMultiply(world, view), projection);
    VECTOR3 c = Vec3TransformCoord(v, all);
    return {viewport.x + (1.0f + c.x) * viewport.width * 0.5f, viewport.y + (1.0f - c.y) * viewport.height * 0.5f,
            viewport.minZ + c.z * (viewport.maxZ - viewport.minZ)};
}

MATRIX MatrixIdentity()
{
    MATRIX r;
    for (int i = 0; i < 4; ++i) r[i][i] = 1.0f;
    return r;
}

MATRIX MatrixMultiply(const MATRIX& a, const MATRIX& b)
{
    // Row by row, one of b's rows at a time: the compiler makes each inner loop one vector operation, and
    // the products are still summed in order, a[i][0]·b[0][j] first. Posing and skinning a unit take some
    // forty of these.
    MATRIX r;
    for (int i = 0; i < 4; ++i)
    {
        float* row = r[i];
        for (int j = 0; j < 4; ++j)
            row[j] = a[i][0] * b[0][j];
        for (int k = 1; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                row[j] += a[i][k] * b[k][j];
    }
    return r;
}

MATRIX MatrixScaling(float sx, float sy, float sz)
{
    MATRIX r = MatrixIdentity();
    r[0][0] = sx, r[1][1] = sy, r[2][2] = sz;
    return r;
}

MATRIX MatrixTranslation(float x, float y, float z)
{
    MATRIX r = MatrixIdentity();
    r[3][0] = x, r[3][1] = y, r[3][2] = z;
    return r;
}

MATRIX MatrixRotationX(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    MATRIX r = MatrixIdentity();
    r[1][1] = c, r[1][2] = s, r[2][1] = -s, r[2][2] = c;
    return r;
}

MATRIX MatrixRotationY(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    MATRIX r = MatrixIdentity();
    r[0][0] = c, r[0][2] = -s, r[2][0] = s, r[2][2] = c;
    return r;
}

MATRIX MatrixRotationZ(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    MATRIX r = MatrixIdentity();
    r[0][0] = c, r[0][1] = s, r[1][0] = -s, r[1][1] = c;
    return r;
}

MATRIX MatrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)), MatrixRotationY(yaw));
}

MATRIX MatrixRotationQuaternion(const QUATERNION& q)
{
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    MATRIX r = MatrixIdentity();
    r[0][0] = 1 - 2 * (yy + zz), r[0][1] = 2 * (xy + wz), r[0][2] = 2 * (xz - wy);
    r[1][0] = 2 * (xy - wz), r[1][1] = 1 - 2 * (xx + zz), r[1][2] = 2 * (yz + wx);
    r[2][0] = 2 * (xz + wy), r[2][1] = 2 * (yz - wx), r[2][2] = 1 - 2 * (xx + yy);
    return r;
}

// Cofactor expansion through the 2 × 2 minors of the top and bottom row pairs.
static float Cofactors(const MATRIX& m, MATRIX* adjugate)
{
    const float(&a)[4][4] = m.m;
    float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (adjugate)
    {
        float(&b)[4][4] = adjugate->m;
        b[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
        b[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
        b[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
        b[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
        b[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
        b[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
        b[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
        b[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
        b[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
        b[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
        b[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
        b[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
        b[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
        b[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
        b[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
        b[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;
    }
    return det;
}

bool MatrixInverse(MATRIX& out, const MATRIX& m, float* determinant)
{
    MATRIX adjugate;
    float det = Cofactors(m, &adjugate);
    if (determinant) *determinant = det;
    if (det == 0.0f || !std::isfinite(det)) return false;
    float inv = 1.0f / det;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = adjugate[i][j] * inv;
    return true;
}

MATRIX MatrixLookAtLH(const VECTOR3& eye, const VECTOR3& at, const VECTOR3& up)
{
    VECTOR3 z = Vec3Normalize(at - eye);
    VECTOR3 x = Vec3Normalize(Vec3Cross(up, z));
    VECTOR3 y = Vec3Cross(z, x);
    MATRIX r = MatrixIdentity();
    r[0][0] = x.x, r[0][1] = y.x, r[0][2] = z.x;
    r[1][0] = x.y, r[1][1] = y.y, r[1][2] = z.y;
    r[2][0] = x.z, r[2][1] = y.z, r[2][2] = z.z;
    r[3][0] = -Vec3Dot(x, eye), r[3][1] = -Vec3Dot(y, eye), r[3][2] = -Vec3Dot(z, eye);
    return r;
}

MATRIX MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    MATRIX r;
    r[0][0] = yScale / aspect;
    r[1][1] = yScale;
    r[2][2] = zFar / (zFar - zNear);
    r[2][3] = 1.0f;
    r[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

MATRIX MatrixOrthoLH(float width, float height, float zNear, float zFar)
{
    MATRIX r = MatrixIdentity();
    r[0][0] = 2.0f / width;
    r[1][1] = 2.0f / height;
    r[2][2] = 1.0f / (zFar - zNear);
    r[3][2] = zNear / (zNear - zFar);
    return r;
}

QUATERNION QuaternionNormalize(const QUATERNION& q)
{
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length == 0.0f) return {0, 0, 0, 0};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

QUATERNION QuaternionSlerp(const QUATERNION& a, const QUATERNION& b, float s)
{
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    if (cosine < 0.0f) cosine = -cosine, sign = -1.0f;
    float wa = 1.0f - s, wb = s;
    if (cosine < 0.9999f)
    {
        float angle = std::acos(cosine);
        float inv = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - s) * angle) * inv;
        wb = std::sin(s * angle) * inv;
    }
    wb *= sign;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

PLANE PlaneFromPointNormal(const VECTOR3& point, const VECTOR3& normal)
{
    return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

PLANE PlaneFromPoints(const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3)
{
    return PlaneFromPointNormal(p1, Vec3Normalize(Vec3Cross(p2 - p1, p3 - p1)));
}

PLANE PlaneNormalize(const PLANE& p)
{
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length == 0.0f) return {0, 0, 0, 0};
    return {p.a / length, p.b / length, p.c / length, p.d / length};
}

float PlaneDotCoord(const PLANE& p, const VECTOR3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

bool PlaneIntersectLine(VECTOR3& out, const PLANE& p, const VECTOR3& p1, const VECTOR3& p2)
{
    VECTOR3 normal{p.a, p.b, p.c};
    VECTOR3 direction = p2 - p1;
    float along = Vec3Dot(normal, direction);
    if (along == 0.0f) return false;
    float t = (p.d + Vec3Dot(normal, p1)) / along;
    out = p1 - direction * t;
    return true;
}

bool BoxBoundProbe(const VECTOR3& boxMin, const VECTOR3& boxMax, const VECTOR3& origin, const VECTOR3& direction)
{
    const float lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float hi[3] = {boxMax.x, boxMax.y, boxMax.z};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    float tNear = 0.0f, tFar = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (d[axis] == 0.0f)
        {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) tNear = t0;
        if (t1 < tFar) tFar = t1;
        if (tNear > tFar) return false;
    }
    return true;
}

bool IntersectTri(const VECTOR3& p0, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& origin,
                  const VECTOR3& direction, float& u, float& v, float& distance)
{
    VECTOR3 edge1 = p1 - p0, edge2 = p2 - p0;
    VECTOR3 pvec = Vec3Cross(direction, edge2);
    float det = Vec3Dot(edge1, pvec);
    if (det == 0.0f) return false;
    float inv = 1.0f / det;
    VECTOR3 tvec = origin - p0;
    float uu = Vec3Dot(tvec, pvec) * inv;
    if (uu < 0.0f || uu > 1.0f) return false;
    VECTOR3 qvec = Vec3Cross(tvec, edge1);
    float vv = Vec3Dot(direction, qvec) * inv;
    if (vv < 0.0f || uu + vv > 1.0f) return false;
    float t = Vec3Dot(edge2, qvec) * inv;
    if (t < 0.0f) return false;
    u = uu, v = vv, distance = t;
    return true;
}
