// Ray tests of one height-field cell, split into the two triangles the patch meshes split it into, inline
// for the light map, which asks them by the hundred thousand. They do what is left of IntersectTri's float
// operations, in its order, once its products by the edges' zeros and ones drop out, so their answers are
// those of a ray test on the patch mesh.
#pragma once

#include "platform/math.h"
#include "terrain/patch.h"

#include <algorithm>
#include <cstdint>

// static_cast<int32_t>(std::floor(v)) for v inside the int range: the baseline instruction set has no
// rounding instruction, and the library's floor is a call that costs the shadow walk a fifth of its time.
[[gnu::always_inline]] inline int32_t FloorToInt(float v)
{
    const int32_t truncated = static_cast<int32_t>(v);
    return truncated - (static_cast<float>(truncated) > v ? 1 : 0);
}

struct CELL_CORNERS
{
    VECTOR3 a, b, c, d; // tile points (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) in world space
};

// Cell (x, y)'s corners as TileToWorld gives them, from the heights of tile row y (above) and y + 1
// (below), each indexed by column.
[[gnu::always_inline]] inline CELL_CORNERS CellCorners(int32_t x, int32_t y, const float* above,
                                                       const float* below)
{
    const float left = static_cast<float>(x), right = static_cast<float>(x + 1);
    const float near = -static_cast<float>(y), far = -static_cast<float>(y + 1);
    return {{left, above[x], near},
            {right, above[x + 1], near},
            {left, below[x], far},
            {right, below[x + 1], far}};
}

// Does the ray meet one of the cell's two triangles, as IntersectTri finds? The corners are CellCorners'
// for a cell whose column and row a float holds exactly (below 2^24). With edges whose x and z are 0 or ±1,
// IntersectTri's products by those zeros and ones drop out exactly: what is left here are its remaining
// operations in its order, with the same results but for the sign of a zero, which no comparison shows (a
// zero determinant turns the ray away either way).
[[gnu::always_inline]] inline bool CellRayMeets(const CELL_CORNERS& cell, const VECTOR3& origin,
                                                const VECTOR3& direction)
{
    const float dx = direction.x, dy = direction.y, dz = direction.z;
    {
        // Triangle a, b, c: edge1 = (1, e1, 0), edge2 = (0, e2, −1), pvec = (−dy − dz·e2, dx, dx·e2).
        const float e1 = cell.b.y - cell.a.y, e2 = cell.c.y - cell.a.y;
        const float px = -dy - dz * e2, pz = dx * e2;
        const float det = px + e1 * dx;
        if (det != 0.0f)
        {
            const float inv = 1.0f / det;
            const float tx = origin.x - cell.a.x, ty = origin.y - cell.a.y, tz = origin.z - cell.a.z;
            const float u = (tx * px + ty * dx + tz * pz) * inv;
            // qvec = (−tz·e1, tz, tx·e1 − ty)
            const float qx = -(tz * e1), qz = tx * e1 - ty;
            const float v = (dx * qx + dy * tz + dz * qz) * inv;
            if (!(u < 0.0f || u > 1.0f) && !(v < 0.0f || u + v > 1.0f) && (e2 * tz - qz) * inv >= 0.0f)
                return true;
        }
    }
    // Triangle c, b, d: edge1 = (1, f1, 1), edge2 = (1, f2, 0), pvec = (−dz·f2, dz, dx·f2 − dy).
    const float f1 = cell.b.y - cell.c.y, f2 = cell.d.y - cell.c.y;
    const float px = -(dz * f2), pz = dx * f2 - dy;
    const float det = px + f1 * dz + pz;
    if (det == 0.0f) return false;
    const float inv = 1.0f / det;
    const float sx = origin.x - cell.c.x, sy = origin.y - cell.c.y, sz = origin.z - cell.c.z;
    const float u = (sx * px + sy * dz + sz * pz) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    // qvec = (sy − sz·f1, sz − sx, sx·f1 − sy)
    const float qx = sy - sz * f1, qy = sz - sx, qz = sx * f1 - sy;
    const float v = (dx * qx + dy * qy + dz * qz) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    return (qx + f2 * qy) * inv >= 0.0f;
}

// Distance along the ray straight down from origin to the nearer of the cell's two triangles (the earlier
// one on a tie), the cell cut along its diagonal from corner b to corner c as the patch meshes cut it; −1
// when it misses both. The corners are CellCorners' for a cell whose column and row a float holds exactly
// (below 2^24). Along (0, −1, 0), with edges whose x and z are 0 or ±1, IntersectTri's products by those
// zeros and ones drop out exactly and its determinant is exactly 1: what is left here are its remaining
// operations in its order, with the same results but for the sign of a zero, which no comparison sees (a
// distance of 0 may come back as −0).
[[gnu::always_inline]] inline float CellDownDistance(const CELL_CORNERS& cell, const VECTOR3& origin)
{
    // Triangle a, b, c: edge1 = (1, e1, 0), edge2 = (0, e2, −1), pvec = (1, 0, 0); u = tvec.x, v = −tvec.z.
    const float e1 = cell.b.y - cell.a.y, e2 = cell.c.y - cell.a.y;
    const float tx = origin.x - cell.a.x, ty = origin.y - cell.a.y, tz = origin.z - cell.a.z;
    const float u1 = tx, v1 = -tz;
    const float first = e2 * tz - (tx * e1 - ty);
    const bool hitFirst = !(u1 < 0.0f || u1 > 1.0f) && !(v1 < 0.0f || u1 + v1 > 1.0f) && !(first < 0.0f);
    // Triangle c, b, d: edge1 = (1, f1, 1), edge2 = (1, f2, 0), pvec = (0, 0, 1); u = tvec.z.
    const float f1 = cell.b.y - cell.c.y, f2 = cell.d.y - cell.c.y;
    const float sx = origin.x - cell.c.x, sy = origin.y - cell.c.y, sz = origin.z - cell.c.z;
    const float qx = sy - sz * f1, qy = sz - sx;
    const float u2 = sz, v2 = -qy;
    const float second = qx + f2 * qy;
    const bool hitSecond = !(u2 < 0.0f || u2 > 1.0f) && !(v2 < 0.0f || u2 + v2 > 1.0f) && !(second < 0.0f);
    if (hitFirst && (!hitSecond || first <= second)) return first;
    return hitSecond ? second : -1.0f;
}

// GroundRayDistance with cell (x, y)'s corners from cornersOf(x, y).
template <class CORNERS_OF>
float GroundDistance(const TERRAIN_PATCH& patch, const VECTOR3& origin, CORNERS_OF cornersOf)
{
    if (!patch.mesh) return -1.0f;
    // Only the cells under (or within rounding of) the ray can be hit: at most two columns and two rows.
    const float margin = 1e-3f;
    const float px = origin.x, py = -origin.z;
    const int32_t cx0 = std::max(FloorToInt(px - margin), patch.x0);
    const int32_t cx1 = std::min(FloorToInt(px + margin), patch.x1 - 1);
    const int32_t cy0 = std::max(FloorToInt(py - margin), patch.y0);
    const int32_t cy1 = std::min(FloorToInt(py + margin), patch.y1 - 1);
    float best = -1.0f;
    // Rows, then columns, then the cell's two triangles: the patch mesh's face order.
    for (int32_t cy = cy0; cy <= cy1; ++cy)
    {
        for (int32_t cx = cx0; cx <= cx1; ++cx)
        {
            const float distance = CellDownDistance(cornersOf(cx, cy), origin);
            if (distance >= 0.0f && (best < 0.0f || distance < best)) best = distance;
        }
    }
    return best;
}
