#include "platform/utility/trimesh.h"
#include "recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace
{
struct POSITION_VERTEX
{
    VECTOR3 position;
};

// A mesh of vertices with positions only, filled from the given arrays.
std::unique_ptr<TRIMESH> MakeMesh(const std::vector<VECTOR3>& positions, const std::vector<uint16_t>& indices,
                                  const std::vector<uint32_t>& attributes = {})
{
    auto mesh = TRIMESH::Create(uint32_t(indices.size() / 3), uint32_t(positions.size()), MESH_MANAGED,
                                FVF_XYZ, nullptr);
    std::copy(positions.begin(), positions.end(), static_cast<VECTOR3*>(mesh->LockVertexBuffer(LOCK_NONE)));
    mesh->UnlockVertexBuffer();
    std::copy(indices.begin(), indices.end(), mesh->LockIndexBuffer(LOCK_NONE));
    mesh->UnlockIndexBuffer();
    if (!attributes.empty())
    {
        std::copy(attributes.begin(), attributes.end(), mesh->LockAttributeBuffer(LOCK_NONE));
        mesh->UnlockAttributeBuffer();
    }
    return mesh;
}

// Every face of a mesh as (attribute, corner positions), the part an optimisation must not change.
using FACE = std::tuple<uint32_t, float, float, float, float, float, float, float, float, float>;
std::vector<FACE> Faces(TRIMESH& mesh)
{
    auto* p = static_cast<const VECTOR3*>(mesh.LockVertexBuffer(LOCK_READONLY));
    const uint16_t* i = mesh.LockIndexBuffer(LOCK_READONLY);
    const uint32_t* a = mesh.LockAttributeBuffer(LOCK_READONLY);
    std::vector<FACE> faces;
    for (uint32_t f = 0; f < mesh.FaceCount(); ++f)
    {
        const VECTOR3 &p0 = p[i[3 * f]], &p1 = p[i[3 * f + 1]], &p2 = p[i[3 * f + 2]];
        faces.emplace_back(a[f], p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
    }
    return faces;
}

TEST(TriMesh, CreateRefusesWhatCannotBeAMesh)
{
    struct CASE
    {
        uint32_t faces, vertices, fvf;
    };
    const CASE refused[] = {
        {0, 3, FVF_XYZ},               // no faces
        {1, 0, FVF_XYZ},               // no vertices
        {1, 65536, FVF_XYZ},           // past what 16-bit indices reach
        {1, 3, FVF_NORMAL | FVF_TEX1}, // no position
        {1, 3, FVF_XYZ | 0x004},       // a flag the device does not know
        {1u << 30, 3, FVF_XYZ},        // an index buffer too large to allocate
    };
    for (const CASE& c : refused)
        EXPECT_EQ(TRIMESH::Create(c.faces, c.vertices, MESH_MANAGED, c.fvf, nullptr), nullptr)
            << c.faces << " " << c.vertices << " " << c.fvf;

    auto mesh = TRIMESH::Create(2, 65535, MESH_MANAGED, FVF_XYZ | FVF_NORMAL | FVF_TEX2, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->BytesPerVertex(), 40u);
    EXPECT_EQ(mesh->FaceCount(), 2u);
    EXPECT_EQ(mesh->VertexCount(), 65535u);
    EXPECT_TRUE(mesh->AttributeTable().empty());
}

// The reference: every face, in order, keeping a later one only when strictly nearer.
bool BruteForce(TRIMESH& mesh, const VECTOR3& origin, const VECTOR3& direction, MESH_HIT& best)
{
    auto* p = static_cast<const VECTOR3*>(mesh.LockVertexBuffer(LOCK_READONLY));
    const uint16_t* i = mesh.LockIndexBuffer(LOCK_READONLY);
    bool found = false;
    for (uint32_t f = 0; f < mesh.FaceCount(); ++f)
    {
        float u, v, d;
        if (IntersectTri(p[i[3 * f]], p[i[3 * f + 1]], p[i[3 * f + 2]], origin, direction, u, v, d) &&
            (!found || d < best.distance))
            best = {f, u, v, d}, found = true;
    }
    return found;
}

void ExpectSameAsBruteForce(TRIMESH& mesh, const VECTOR3& origin, const VECTOR3& direction, int& hits)
{
    MESH_HIT expected, actual;
    bool expectHit = BruteForce(mesh, origin, direction, expected);
    ASSERT_EQ(mesh.Intersect(origin, direction, actual), expectHit)
        << origin.x << " " << origin.y << " " << origin.z << " dir " << direction.x << " " << direction.y
        << " " << direction.z;
    if (!expectHit) return;
    ++hits;
    EXPECT_EQ(actual.faceIndex, expected.faceIndex);
    EXPECT_EQ(actual.u, expected.u);
    EXPECT_EQ(actual.v, expected.v);
    EXPECT_EQ(actual.distance, expected.distance);
}

TEST(TriMesh, IntersectAgreesWithEveryTriangleOnRandomRays)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    auto point = [&] { return VECTOR3(coordinate(random), coordinate(random), coordinate(random)); };
    std::vector<VECTOR3> positions(150);
    for (VECTOR3& p : positions)
        p = point() * 0.5f;
    std::vector<uint16_t> indices(3 * 120);
    for (uint16_t& i : indices)
        i = uint16_t(random() % positions.size());
    auto mesh = MakeMesh(positions, indices);

    int hits = 0;
    for (int ray = 0; ray < 4000; ++ray)
    {
        // Half the rays start outside and aim near the mesh, the rest point anywhere, including away.
        VECTOR3 origin = point() * 2.0f;
        VECTOR3 direction = ray % 2 ? point() * 0.3f - origin : point();
        ExpectSameAsBruteForce(*mesh, origin, direction, hits);
    }
    EXPECT_GT(hits, 1000); // the rays really reach the mesh
}

TEST(TriMesh, IntersectAgreesOnGridRaysThroughVerticesAndEdges)
{
    // A flat 4 × 4 cell grid as the terrain builds them, hit straight down on vertices, edges and
    // diagonals, where a hit is decided by rounding; the box early out must not turn one away.
    const int n = 4;
    std::vector<VECTOR3> positions;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            positions.push_back({float(x) + 30.0f, 0.3f, -float(y) - 30.0f});
    std::vector<uint16_t> indices;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            uint16_t v = uint16_t(i + j * (n + 1)), w = n + 1;
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + w)});
            indices.insert(indices.end(), {uint16_t(v + w), uint16_t(v + 1), uint16_t(v + w + 1)});
        }
    auto mesh = MakeMesh(positions, indices);
    int hits = 0;
    for (int step = -2; step <= 4 * n + 2; ++step)
        for (int row = -2; row <= 4 * n + 2; ++row)
        {
            VECTOR3 origin(30.0f + step * 0.25f, 10000.0f, -30.0f - row * 0.25f);
            ExpectSameAsBruteForce(*mesh, origin, {0, -1, 0}, hits);
        }
    EXPECT_GT(hits, 200);
}

TEST(TriMesh, IntersectIgnoresFacesPointingPastTheVertices)
{
    auto mesh = MakeMesh({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}, {0, 1, 2, 0, 1, 7});
    MESH_HIT hit;
    ASSERT_TRUE(mesh->Intersect({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.faceIndex, 0u);
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    EXPECT_EQ(mesh->OptimizeInplace(MESHOPT_ATTRSORT), RESULT_FAIL);
}

TEST(TriMesh, IntersectSeesVertexChangesMadeThroughALock)
{
    auto mesh = MakeMesh({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}, {0, 1, 2});
    MESH_HIT hit;
    ASSERT_TRUE(mesh->Intersect({0, 0, 0}, {0, 0, 1}, hit));
    auto* p = static_cast<VECTOR3*>(mesh->LockVertexBuffer(LOCK_NONE));
    for (int i = 0; i < 3; ++i)
        p[i].z = 9;
    mesh->UnlockVertexBuffer();
    ASSERT_TRUE(mesh->Intersect({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
    EXPECT_FALSE(mesh->Intersect({0, 0, 10}, {0, 0, 1}, hit)); // behind the origin
}

TEST(TriMesh, AttributeSortKeepsEverySubsetsFaces)
{
    std::mt19937 random(7);
    std::vector<VECTOR3> positions(40);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = {float(i), float(i * i % 7), float(i % 5)};
    std::vector<uint16_t> indices(3 * 60);
    // Vertices 30 … 39 stay unused, for compaction to remove.
    for (uint16_t& i : indices)
        i = uint16_t(random() % 30);
    std::vector<uint32_t> attributes(60);
    for (uint32_t& a : attributes)
        a = std::array<uint32_t, 4>{0, 2, 5, 2}[random() % 4]; // subset 1 absent
    auto mesh = MakeMesh(positions, indices, attributes);
    std::vector<FACE> before = Faces(*mesh);

    std::vector<uint16_t> used = indices;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    ASSERT_EQ(mesh->OptimizeInplace(MESHOPT_COMPACT | MESHOPT_ATTRSORT | MESHOPT_VERTEXCACHE), RESULT_OK);
    EXPECT_EQ(mesh->VertexCount(), used.size());
    std::vector<FACE> after = Faces(*mesh);
    // Sorting by attribute is stable, so each subset keeps its faces in their old order.
    std::vector<FACE> expected = before;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const FACE& a, const FACE& b) { return std::get<0>(a) < std::get<0>(b); });
    EXPECT_EQ(after, expected);

    const std::vector<ATTRIBUTE_RANGE>& table = mesh->AttributeTable();
    ASSERT_EQ(table.size(), 3u);
    const uint16_t* index = mesh->LockIndexBuffer(LOCK_READONLY);
    uint32_t nextFace = 0;
    for (size_t r = 0; r < table.size(); ++r)
    {
        const ATTRIBUTE_RANGE& range = table[r];
        EXPECT_EQ(range.attribId, (std::array<uint32_t, 3>{0, 2, 5}[r]));
        EXPECT_EQ(range.faceStart, nextFace);
        EXPECT_EQ(range.faceCount,
                  uint32_t(std::count(attributes.begin(), attributes.end(), range.attribId)));
        nextFace += range.faceCount;
        auto first = index + 3 * range.faceStart, last = first + 3 * range.faceCount;
        EXPECT_EQ(range.vertexStart, *std::min_element(first, last));
        EXPECT_EQ(range.vertexStart + range.vertexCount - 1, *std::max_element(first, last));
    }
    EXPECT_EQ(nextFace, mesh->FaceCount());
}

TEST(TriMesh, CloneConvertsTheVertexFormatAndKeepsTheRest)
{
    struct FULL_VERTEX
    {
        VECTOR3 position, normal;
        float u, v;
    };
    auto mesh = TRIMESH::Create(2, 4, MESH_MANAGED, FVF_XYZ | FVF_NORMAL | FVF_TEX1, nullptr);
    auto* full = static_cast<FULL_VERTEX*>(mesh->LockVertexBuffer(LOCK_NONE));
    for (int i = 0; i < 4; ++i)
        full[i] = {{float(i), 1, 2}, {0, 1, 0}, 0.25f * i, 0.5f};
    mesh->UnlockVertexBuffer();
    std::copy_n(std::array<uint16_t, 6>{0, 1, 2, 1, 3, 2}.begin(), 6, mesh->LockIndexBuffer(LOCK_NONE));
    mesh->UnlockIndexBuffer();
    mesh->LockAttributeBuffer(LOCK_NONE)[1] = 3;
    mesh->UnlockAttributeBuffer();
    ASSERT_EQ(mesh->OptimizeInplace(MESHOPT_ATTRSORT), RESULT_OK);

    auto clone = mesh->CloneMeshFvf(MESH_MANAGED, FVF_XYZ | FVF_TEX2, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->BytesPerVertex(), 28u);
    EXPECT_EQ(clone->AttributeTable(), mesh->AttributeTable());
    EXPECT_EQ(Faces(*clone).size(), 2u);
    const float* out = static_cast<const float*>(clone->LockVertexBuffer(LOCK_READONLY));
    for (int i = 0; i < 4; ++i)
    {
        const float* vertex = out + 7 * i;
        EXPECT_EQ((std::array<float, 7>{vertex[0], vertex[1], vertex[2], vertex[3], vertex[4], vertex[5],
                                        vertex[6]}),
                  (std::array<float, 7>{float(i), 1, 2, 0.25f * i, 0.5f, 0, 0}));
    }
    const uint16_t* indices = clone->LockIndexBuffer(LOCK_READONLY);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(clone->LockAttributeBuffer(LOCK_READONLY)[1], 3u);

    EXPECT_EQ(mesh->CloneMeshFvf(MESH_MANAGED, FVF_NORMAL, nullptr), nullptr);
}
} // namespace

namespace
{
TEST(TriMesh, DrawSubsetDrawsEachRunOfItsFacesOnce)
{
    RECORDING_DEVICE device;
    // Faces 0 … 5 with attributes 1, 1, 0, 1, 2, 2 over a strip of eight vertices.
    std::vector<VECTOR3> positions;
    for (int i = 0; i < 8; ++i)
        positions.push_back({float(i), float(i % 2), 0});
    std::vector<uint16_t> indices{0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6, 5, 6, 7};
    auto mesh = MakeMesh(positions, indices, {1, 1, 0, 1, 2, 2});
    auto drawn = [&](uint32_t subset)
    {
        device.draws.clear();
        EXPECT_EQ(mesh->DrawSubset(subset), RESULT_OK);
        std::vector<std::array<uint32_t, 4>> calls; // start index, faces, first vertex, vertices
        for (const RECORDED_DRAW& d : device.draws)
            calls.push_back({d.startIndex, d.primitiveCount, d.minIndex, d.vertexCount});
        return calls;
    };
    // Without a device the mesh cannot draw.
    auto offDevice = MakeMesh(positions, indices);
    EXPECT_EQ(offDevice->DrawSubset(0), RESULT_FAIL);

    mesh = mesh->CloneMeshFvf(MESH_MANAGED, FVF_XYZ, &device);
    using CALLS = std::vector<std::array<uint32_t, 4>>;
    EXPECT_EQ(drawn(1), (CALLS{{0, 2, 0, 4}, {9, 1, 3, 3}}));
    EXPECT_EQ(drawn(0), (CALLS{{6, 1, 2, 3}}));
    EXPECT_EQ(drawn(7), CALLS{}); // no such subset: nothing to draw

    ASSERT_EQ(mesh->OptimizeInplace(MESHOPT_ATTRSORT), RESULT_OK);
    EXPECT_EQ(drawn(1), (CALLS{{3, 3, 0, 6}}));
    EXPECT_EQ(drawn(2), (CALLS{{12, 2, 4, 4}}));

    // An index past the vertices fails the draw of its subset and reaches no device.
    mesh->LockIndexBuffer(LOCK_NONE)[0] = 200;
    mesh->UnlockIndexBuffer();
    device.draws.clear();
    EXPECT_EQ(mesh->DrawSubset(0), RESULT_FAIL);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(drawn(2), (CALLS{{12, 2, 4, 4}}));
}
} // namespace

namespace
{
// Remembers the z of every vertex the last indexed draw read from its stream.
class STREAM_DEVICE : public RECORDING_DEVICE
{
  public:
    std::vector<float> drawnZ;

    void SetStreamSource(VERTEX_BUFFER* b, uint32_t o, uint32_t s) override
    {
        stream = b;
        RECORDING_DEVICE::SetStreamSource(b, o, s);
    }
    RESULT DrawIndexedPrimitive(PRIMITIVE t, int32_t b, uint32_t mi, uint32_t vc, uint32_t si,
                                uint32_t n) override
    {
        const auto* p = static_cast<const VECTOR3*>(stream->Lock(0, 0, LOCK_READONLY));
        drawnZ.clear();
        for (uint32_t i = 0; i < stream->Size() / sizeof(VECTOR3); ++i)
            drawnZ.push_back(p[i].z);
        stream->Unlock();
        return RECORDING_DEVICE::DrawIndexedPrimitive(t, b, mi, vc, si, n);
    }

  private:
    VERTEX_BUFFER* stream = nullptr;
};

void SetZ(TRIMESH& mesh, uint32_t lockFlags, float z)
{
    auto* p = static_cast<VECTOR3*>(mesh.LockVertexBuffer(lockFlags));
    for (uint32_t i = 0; i < mesh.VertexCount(); ++i)
        p[i].z = z;
    mesh.UnlockVertexBuffer();
}

float HitDistance(const TRIMESH& mesh)
{
    MESH_HIT hit;
    return mesh.Intersect({0, 0, 0}, {0, 0, 1}, hit) ? hit.distance : -1;
}
} // namespace

// A discarding lock writes the device's copy in place: the next draw reads what was written, and every
// reader of the mesh (locks, ray tests, clones) sees it too; a plain lock after it is handed to the
// device again. Without a device it is a plain lock.
TEST(TriMesh, DiscardingLockWritesWhatDrawsAndReadersSee)
{
    STREAM_DEVICE device;
    auto mesh = MakeMesh({{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}, {0, 1, 2})
                    ->CloneMeshFvf(MESH_MANAGED, FVF_XYZ, &device);
    ASSERT_NE(mesh, nullptr);
    using Z = std::vector<float>;

    auto* p = static_cast<VECTOR3*>(mesh->LockVertexBuffer(LOCK_DISCARD));
    EXPECT_EQ(p[2].z, 5.0f); // the vertices as they were
    EXPECT_EQ(mesh->LockVertexBuffer(LOCK_READONLY), p) << "a lock while it is open gives the same buffer";
    mesh->UnlockVertexBuffer();
    SetZ(*mesh, LOCK_DISCARD, 9);
    ASSERT_EQ(mesh->DrawSubset(0), RESULT_OK);
    EXPECT_EQ(device.drawnZ, (Z{9, 9, 9}));
    EXPECT_FLOAT_EQ(HitDistance(*mesh), 9);
    EXPECT_EQ(static_cast<const VECTOR3*>(mesh->LockVertexBuffer(LOCK_READONLY))[1].z, 9.0f);
    mesh->UnlockVertexBuffer();

    SetZ(*mesh, LOCK_NONE, 7);
    ASSERT_EQ(mesh->DrawSubset(0), RESULT_OK);
    EXPECT_EQ(device.drawnZ, (Z{7, 7, 7}));

    mesh->LockVertexBuffer(LOCK_DISCARD);
    EXPECT_EQ(mesh->OptimizeInplace(MESHOPT_COMPACT), RESULT_FAIL)
        << "it would replace the buffer being written";
    mesh->UnlockVertexBuffer();
    SetZ(*mesh, LOCK_DISCARD, 3);
    auto clone = mesh->CloneMeshFvf(MESH_MANAGED, FVF_XYZ, nullptr);
    EXPECT_FLOAT_EQ(HitDistance(*clone), 3);
    ASSERT_EQ(mesh->OptimizeInplace(MESHOPT_COMPACT | MESHOPT_ATTRSORT), RESULT_OK);
    EXPECT_FLOAT_EQ(HitDistance(*mesh), 3);
    ASSERT_EQ(mesh->DrawSubset(0), RESULT_OK);
    EXPECT_EQ(device.drawnZ, (Z{3, 3, 3}));

    SetZ(*clone, LOCK_DISCARD, 4);
    EXPECT_FLOAT_EQ(HitDistance(*clone), 4);
}
