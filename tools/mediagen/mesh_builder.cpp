#include "tools/mediagen/mesh_builder.h"

#include "tools/mediagen/noise.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
constexpr float pi = 3.14159265f;

// A vertex as the exact bits of its values; −0 counts as 0, as the two shade and print alike.
using VERTEX_KEY = std::array<uint32_t, 9>;

VERTEX_KEY Key(const MESH_VERTEX& vertex)
{
    const float values[8] = {vertex.position.x, vertex.position.y, vertex.position.z, vertex.normal.x,
                             vertex.normal.y,   vertex.normal.z,   vertex.u,          vertex.v};
    VERTEX_KEY key;
    for (int i = 0; i < 8; ++i)
    {
        float value = values[i] == 0 ? 0.0f : values[i];
        std::memcpy(&key[i], &value, sizeof value);
    }
    key[8] = uint32_t(vertex.bone);
    return key;
}

struct VERTEX_KEY_HASH
{
    size_t operator()(const VERTEX_KEY& key) const
    {
        uint64_t h = 14695981039346656037ull; // FNV-1a over the words
        for (uint32_t word : key)
            h = (h ^ word) * 1099511628211ull;
        return size_t(h);
    }
};
} // namespace

uint32_t MESH_BUILDER::AddVertex(VECTOR3 position, VECTOR3 normal, float u, float v)
{
    MESH_VERTEX vertex;
    vertex.position = Vec3TransformCoord(position, transform);
    vertex.normal = Vec3Normalize(Vec3TransformNormal(normal, transform));
    vertex.u = u;
    vertex.v = v;
    vertex.bone = bone;
    data.vertices.push_back(vertex);
    return uint32_t(data.vertices.size() - 1);
}

uint32_t MESH_BUILDER::AddProjected(VECTOR3 position, VECTOR3 normal)
{
    // project on the plane the face looks most along, in model space so walls line up across solids
    VECTOR3 p = Vec3TransformCoord(position, transform);
    VECTOR3 n = Vec3TransformNormal(normal, transform);
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    float u, v;
    if (ay >= ax && ay >= az)
        u = p.x, v = p.z;
    else if (ax >= az)
        u = p.z, v = -p.y;
    else
        u = p.x, v = -p.y;
    uint32_t index = AddVertex(position, normal, u * uvScale, v * uvScale);
    return index;
}

void MESH_BUILDER::AddFace(uint32_t a, uint32_t b, uint32_t c)
{
    // keep the front side where the vertex normals point: clockwise in the game's left-handed view
    const MESH_VERTEX &va = data.vertices[a], &vb = data.vertices[b], &vc = data.vertices[c];
    VECTOR3 geometric = Vec3Cross(vb.position - va.position, vc.position - va.position);
    if (Vec3Dot(geometric, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    data.faces.push_back({a, b, c});
    data.faceMaterial.push_back(material);
}

void MESH_BUILDER::Triangle(VECTOR3 a, VECTOR3 b, VECTOR3 c, VECTOR3 outward)
{
    VECTOR3 n = Vec3Normalize(Vec3Cross(b - a, c - a));
    if (Vec3Dot(n, outward) < 0) n = -n;
    AddFace(AddProjected(a, n), AddProjected(b, n), AddProjected(c, n));
}

void MESH_BUILDER::Quad(VECTOR3 a, VECTOR3 b, VECTOR3 c, VECTOR3 d, VECTOR3 outward)
{
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
}

void MESH_BUILDER::Box(VECTOR3 lo, VECTOR3 hi)
{
    VECTOR3 c = (lo + hi) * 0.5f;
    auto p = [&](int i) { return VECTOR3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& q : quads)
    {
        VECTOR3 mid = (p(q[0]) + p(q[1]) + p(q[2]) + p(q[3])) * 0.25f;
        Quad(p(q[0]), p(q[1]), p(q[2]), p(q[3]), mid - c);
    }
}

void MESH_BUILDER::Cylinder(VECTOR3 base, float r0, float r1, float height, int sides, bool capBottom,
                            bool capTop, bool smooth)
{
    float slope = (r0 - r1) / height;
    float circumference = 2 * pi * std::max(r0, r1);
    for (int i = 0; i < sides; ++i)
    {
        // the last facet ends on the first one's angle, so the rim closes on the very same points
        float a0 = 2 * pi * i / sides, a1 = 2 * pi * ((i + 1) % sides) / sides,
              aMid = pi * (2 * i + 1) / sides;
        auto rim = [&](float a, float r, float y) {
            return VECTOR3{base.x + r * std::cos(a), base.y + y, base.z + r * std::sin(a)};
        };
        auto normal = [&](float a) { return Vec3Normalize({std::cos(a), slope, std::sin(a)}); };
        VECTOR3 n0 = normal(a0), n1 = normal(a1), nf = normal(aMid);
        if (!smooth) n0 = n1 = nf;
        float u0 = float(i) / sides * circumference * uvScale,
              u1 = float(i + 1) / sides * circumference * uvScale;
        float vTop = -(base.y + height) * uvScale, vBottom = -base.y * uvScale;
        uint32_t b0 = AddVertex(rim(a0, r0, 0), n0, u0, vBottom),
                 b1 = AddVertex(rim(a1, r0, 0), n1, u1, vBottom);
        uint32_t t0 = AddVertex(rim(a0, r1, height), n0, u0, vTop),
                 t1 = AddVertex(rim(a1, r1, height), n1, u1, vTop);
        if (r0 > 0 && r1 > 0)
        {
            AddFace(b0, b1, t1);
            AddFace(b0, t1, t0);
        }
        else if (r1 <= 0)
            AddFace(b0, b1, t0); // cone: the top edge is one point
        else
            AddFace(b0, t1, t0);
        if (capBottom && r0 > 0)
        {
            VECTOR3 down{0, -1, 0};
            AddFace(AddProjected(base, down), AddProjected(rim(a0, r0, 0), down),
                    AddProjected(rim(a1, r0, 0), down));
        }
        if (capTop && r1 > 0)
        {
            VECTOR3 up{0, 1, 0};
            VECTOR3 top{base.x, base.y + height, base.z};
            AddFace(AddProjected(top, up), AddProjected(rim(a1, r1, height), up),
                    AddProjected(rim(a0, r1, height), up));
        }
    }
}

void MESH_BUILDER::Sphere(VECTOR3 centre, VECTOR3 radii, int rings, int sides)
{
    auto point = [&](int ring, int side, VECTOR3& normal, float& u, float& v)
    {
        float theta = pi * ring / rings, phi = 2 * pi * (side % sides) / sides; // closes on side 0
        VECTOR3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        normal = Vec3Normalize({d.x / radii.x, d.y / radii.y, d.z / radii.z});
        u = float(side) / sides * 2 * pi * radii.x * uvScale;
        v = float(ring) / rings * pi * radii.y * uvScale;
        return VECTOR3{centre.x + d.x * radii.x, centre.y + d.y * radii.y, centre.z + d.z * radii.z};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s)
        {
            uint32_t idx[4];
            const int corners[4][2] = {{r, s}, {r, s + 1}, {r + 1, s + 1}, {r + 1, s}};
            for (int k = 0; k < 4; ++k)
            {
                VECTOR3 n;
                float u, v;
                VECTOR3 p = point(corners[k][0], corners[k][1], n, u, v);
                idx[k] = AddVertex(p, n, u, v);
            }
            if (r > 0) AddFace(idx[0], idx[1], idx[2]);
            if (r < rings - 1) AddFace(idx[0], idx[2], idx[3]);
        }
}

void MESH_BUILDER::GableRoof(VECTOR3 lo, VECTOR3 hi, float ridgeHeight, float overhang)
{
    float x0 = lo.x - overhang, x1 = hi.x + overhang, z0 = lo.z - overhang, z1 = hi.z + overhang;
    float y = lo.y, midZ = (lo.z + hi.z) / 2, top = y + ridgeHeight;
    // the eaves drop a little with the overhang, as the slope continues past the walls
    float drop = ridgeHeight * overhang / ((hi.z - lo.z) / 2);
    VECTOR3 a{x0, y - drop, z0}, b{x1, y - drop, z0}, c{x1, top, midZ}, d{x0, top, midZ};
    VECTOR3 e{x0, y - drop, z1}, f{x1, y - drop, z1};
    Quad(a, b, c, d, {0, 1, -1});
    Quad(e, f, c, d, {0, 1, 1});
    // gable ends, set back to the walls
    Triangle({lo.x, y, lo.z}, {lo.x, y, hi.z}, {lo.x, top, midZ}, {-1, 0, 0});
    Triangle({hi.x, y, lo.z}, {hi.x, y, hi.z}, {hi.x, top, midZ}, {1, 0, 0});
    // undersides, so the roof has thickness from below
    Quad(a, b, f, e, {0, -1, 0});
}

void MESH_BUILDER::Jitter(float amount, uint32_t seed, size_t firstVertex)
{
    for (size_t i = firstVertex; i < data.vertices.size(); ++i)
    {
        MESH_VERTEX& v = data.vertices[i];
        // quantise so vertices at the same place move together and the surface stays closed
        int qx = int(std::lround(v.position.x * 100)), qy = int(std::lround(v.position.y * 100)),
            qz = int(std::lround(v.position.z * 100));
        uint32_t h = Hash(uint32_t(qx), uint32_t(qy), uint32_t(qz) ^ seed);
        VECTOR3 offset{HashUnit(h, 1) - 0.5f, HashUnit(h, 2) - 0.5f, HashUnit(h, 3) - 0.5f};
        v.position += offset * amount;
    }
    // the bumps make every face its own plane: shade them faceted
    for (const auto& f : data.faces)
    {
        if (f[0] < firstVertex) continue;
        MESH_VERTEX &a = data.vertices[f[0]], &b = data.vertices[f[1]], &c = data.vertices[f[2]];
        VECTOR3 n = Vec3Normalize(Vec3Cross(b.position - a.position, c.position - a.position));
        a.normal = b.normal = c.normal = n;
    }
}

MESH_DATA MESH_BUILDER::Welded() const
{
    MESH_DATA out;
    out.faceMaterial = data.faceMaterial;
    std::unordered_map<VERTEX_KEY, uint32_t, VERTEX_KEY_HASH> first;
    first.reserve(data.vertices.size());
    std::vector<uint32_t> remap(data.vertices.size());
    for (size_t i = 0; i < data.vertices.size(); ++i)
    {
        auto [found, added] = first.try_emplace(Key(data.vertices[i]), uint32_t(out.vertices.size()));
        if (added) out.vertices.push_back(data.vertices[i]);
        remap[i] = found->second;
    }
    out.faces.reserve(data.faces.size());
    for (const auto& f : data.faces)
        out.faces.push_back({remap[f[0]], remap[f[1]], remap[f[2]]});
    return out;
}
