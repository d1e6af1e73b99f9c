// The generated models load through the game's model code: static meshes with 32-byte vertices and
// textured subsets, buildings that fit their footprints and rise subset by subset, units with their bones,
// the animation sets in the order the game addresses them and the magician's "Staff" frame.
#include "media_folder.h"

#include "mesh/mesh.h"
#include "mesh/skinned_mesh.h"
#include "platform/headless/headless_device.h"
#include "platform/xfile/xfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

class MEDIA_MODELS_TEST : public MEDIA_TEST
{
  protected:
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
};

TEST_F(MEDIA_MODELS_TEST, StaticMeshesHaveBoxesAndEveryTextureLoads)
{
    for (const char* name : {"tr.x", "st.x", "h.x", "b.x", "t.x"})
    {
        MESH mesh(std::string("Media/meshes/") + name, device.get());
        ASSERT_NE(mesh.mesh, nullptr) << name;
        EXPECT_EQ(mesh.mesh->BytesPerVertex(), 32u) << name;
        MESH_INSTANCE instance;
        instance.mesh = &mesh;
        EXPECT_LT(instance.BoundingBox().boxMin.x, instance.BoundingBox().boxMax.x) << name;
        ASSERT_FALSE(mesh.textures.empty()) << name;
        for (size_t i = 0; i < mesh.textures.size(); ++i)
            EXPECT_NE(mesh.textures[i], nullptr) << name << " subset " << i;
    }
}

// Heights of each subset's vertices, in file order, read from the file itself.
struct SUBSET_SPAN
{
    float bottom = 1e9f, top = -1e9f;
};

std::vector<SUBSET_SPAN> SubsetSpans(const std::string& path)
{
    X_READ_RESULT read = LoadXFile(path);
    EXPECT_TRUE(read.Ok()) << read.error;
    std::vector<SUBSET_SPAN> spans;
    if (!read.Ok() || read.file.frames.empty() || read.file.frames[0].meshes.empty()) return spans;
    const X_MESH& mesh = read.file.frames[0].meshes[0];
    spans.resize(mesh.materials.size());
    for (const X_FACE& face : mesh.faces)
        for (uint32_t corner : face.corners)
        {
            SUBSET_SPAN& s = spans[face.material];
            s.bottom = std::min(s.bottom, mesh.positions[corner].y);
            s.top = std::max(s.top, mesh.positions[corner].y);
        }
    return spans;
}

TEST_F(MEDIA_MODELS_TEST, BuildingsFitTheirFootprintsCarryTheirFiresAndRiseWhileBuilt)
{
    struct CASE
    {
        const char* name;
        float scale;
        int sizeX, sizeY; // tiles covered − 1, as the building table gives them
        VECTOR3 fires[3]; // offsets from the building's position, world units
    };
    const CASE cases[] = {
        {"h.x", 0.13f, 4, 2, {{0, 3, 1}, {-2, 1.2f, -0.4f}, {2, 0, -1}}},
        {"b.x", 0.15f, 2, 4, {{-0.85f, 2.5f, 0.7f}, {0.5f, 0, 0}, {0, 0, -2}}},
        {"t.x", 0.13f, 2, 2, {{0, 0, 0.85f}, {-0.6f, 3, -0.4f}, {0, 5, 0}}},
    };
    for (const CASE& c : cases)
    {
        MESH mesh(std::string("Media/meshes/") + c.name, device.get());
        MESH_INSTANCE instance;
        instance.mesh = &mesh;
        instance.scale = {c.scale, c.scale, c.scale};
        BOX box = instance.BoundingBox();
        // the footprint runs half a tile beyond the outer tile centres; the model fills most of it
        float halfX = (c.sizeX + 1) / 2.0f, halfZ = (c.sizeY + 1) / 2.0f;
        EXPECT_LE(box.boxMax.x, halfX + 0.15f) << c.name;
        EXPECT_GE(box.boxMin.x, -halfX - 0.15f) << c.name;
        EXPECT_LE(box.boxMax.z, halfZ + 0.15f) << c.name;
        EXPECT_GE(box.boxMin.z, -halfZ - 0.15f) << c.name;
        EXPECT_GT(box.boxMax.x - box.boxMin.x, 1.6f * halfX) << c.name;
        EXPECT_GT(box.boxMax.z - box.boxMin.z, 1.6f * halfZ) << c.name;
        EXPECT_NEAR(box.boxMin.y, 0, 0.05f) << c.name << " stands on the ground";
        for (const VECTOR3& f : c.fires)
        {
            EXPECT_LE(f.y, box.boxMax.y + 0.5f) << c.name << ": fire above the building";
            EXPECT_LE(std::fabs(f.x), halfX) << c.name;
            EXPECT_LE(std::fabs(f.z), halfZ) << c.name;
        }

        std::vector<SUBSET_SPAN> spans = SubsetSpans(std::string("Media/meshes/") + c.name);
        ASSERT_GE(spans.size(), 4u) << c.name;
        float top = 0;
        for (const SUBSET_SPAN& s : spans)
            top = std::max(top, s.top);
        // the foundations come first and lie lowest; half built, the building is well short of its height
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_GT(spans[i].top, spans[0].top) << c.name << " subset " << i;
        float halfBuilt = 0;
        for (size_t i = 0; i < spans.size() / 2; ++i)
            halfBuilt = std::max(halfBuilt, spans[i].top);
        EXPECT_LT(halfBuilt, 0.7f * top) << c.name;
    }
}

class MEDIA_UNITS_TEST : public MEDIA_MODELS_TEST
{
  protected:
    // Puts set index on track 0 at its start, as a unit does.
    static void Select(ANIMATION_CONTROLLER& controller, uint32_t index)
    {
        controller.SetTrackAnimationSet(0, controller.GetAnimationSet(index));
        controller.SetTrackPosition(0, 0.0);
        controller.ResetTime();
    }
    // Box of the skinned vertices between two heights after the last Draw.
    static BOX SkinnedBox(const SKINNED_MESH& mesh, float low = -1e9f, float high = 1e9f)
    {
        BOX box;
        auto visit = [&](auto&& self, const FRAME* frame) -> void
        {
            for (; frame; frame = frame->frameSibling)
            {
                if (auto* container = static_cast<const SKIN_CONTAINER*>(frame->meshContainer);
                    container && container->skinInfo)
                {
                    TRIMESH& data = *container->meshData;
                    const uint8_t* bytes = static_cast<const uint8_t*>(data.LockVertexBuffer(LOCK_READONLY));
                    for (uint32_t v = 0; v < data.VertexCount(); ++v)
                    {
                        VECTOR3 p;
                        std::memcpy(&p, bytes + v * data.BytesPerVertex(), sizeof p);
                        if (p.y < low || p.y > high) continue;
                        box.boxMax = {std::max(box.boxMax.x, p.x), std::max(box.boxMax.y, p.y),
                                      std::max(box.boxMax.z, p.z)};
                        box.boxMin = {std::min(box.boxMin.x, p.x), std::min(box.boxMin.y, p.y),
                                      std::min(box.boxMin.z, p.z)};
                    }
                    data.UnlockVertexBuffer();
                }
                self(self, frame->frameFirstChild);
            }
        };
        visit(visit, mesh.rootFrame);
        return box;
    }
};

TEST_F(MEDIA_UNITS_TEST, UnitsCarryTheirAnimationSetsInTheGamesOrder)
{
    for (const char* name : {"1.x", "2.x", "3.x"})
    {
        SKINNED_MESH mesh;
        mesh.Load(std::string("Media/units/") + name, device.get());
        ASSERT_NE(mesh.rootFrame, nullptr) << name;
        ASSERT_NE(mesh.controller, nullptr) << name;
        const char* sets[] = {"Die", "Attack", "Run", "Walk", "Still"};
        ASSERT_EQ(mesh.controller->GetMaxNumAnimationSets(), 5u) << name;
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(mesh.controller->GetAnimationSet(i)->GetName(), sets[i]) << name;
        EXPECT_NEAR(mesh.AnimationPeriod(0), 1.5f, 0.01f) << name;
        EXPECT_NEAR(mesh.AnimationPeriod(1), 1.0f, 0.01f) << name;
        EXPECT_EQ(mesh.FindFrame("Staff") != nullptr, std::string(name) == "3.x") << name;
    }
}

TEST_F(MEDIA_UNITS_TEST, UnitsStandFiveUnitsTallFacingMinusZAndDieLyingDown)
{
    for (const char* name : {"1.x", "2.x", "3.x"})
    {
        SKINNED_MESH mesh;
        mesh.Load(std::string("Media/units/") + name, device.get());
        ASSERT_NE(mesh.rootFrame, nullptr) << name;
        std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
        ASSERT_NE(controller, nullptr);

        Select(*controller, 4); // "Still"
        mesh.Animate(MatrixIdentity(), controller.get(), 0);
        mesh.Draw();
        BOX standing = SkinnedBox(mesh);
        EXPECT_NEAR(standing.boxMin.y, 0, 0.1f) << name;
        EXPECT_GT(standing.boxMax.y, 4.8f) << name;
        EXPECT_LT(standing.boxMax.y, 6.5f) << name;
        // at the ground the toes point forward, toward −Z
        BOX feet = SkinnedBox(mesh, -1, 0.25f);
        EXPECT_LT(feet.boxMin.z, -0.35f) << name;
        EXPECT_GT(-feet.boxMin.z, 2 * feet.boxMax.z) << name;

        Select(*controller, 0); // "Die", held where the game freezes it
        mesh.Animate(MatrixIdentity(), controller.get(), mesh.AnimationPeriod(0) - 0.05f);
        mesh.Draw();
        EXPECT_LT(SkinnedBox(mesh).boxMax.y, 2.0f) << name << " lies on the ground";
    }
}

TEST_F(MEDIA_UNITS_TEST, StandingUnitsFillTheirPickingBoxes)
{
    // The game draws a unit at about a fifth of its model size and picks it by a box of half width c and
    // height h: a figure much slimmer than its box reads as a doll beside a house, one much taller is
    // missed by a click on its head.
    struct CASE
    {
        const char* name;
        float c, h;
    };
    const CASE cases[] = {{"1.x", 0.3f, 1.0f}, {"2.x", 0.35f, 1.2f}, {"3.x", 0.3f, 1.1f}};
    constexpr float scale = 0.2f;
    for (const CASE& u : cases)
    {
        SKINNED_MESH mesh;
        mesh.Load(std::string("Media/units/") + u.name, device.get());
        ASSERT_NE(mesh.rootFrame, nullptr) << u.name;
        std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
        ASSERT_NE(controller, nullptr);
        Select(*controller, 4); // "Still"
        mesh.Animate(MatrixIdentity(), controller.get(), 0);
        mesh.Draw();
        const BOX body = SkinnedBox(mesh);
        const BOX shoulders = SkinnedBox(mesh, 3.0f, 4.2f);
        const float width = (shoulders.boxMax.x - shoulders.boxMin.x) * scale;
        EXPECT_GT(width, 1.2f * u.c) << u.name;
        EXPECT_LT(width, 2.2f * u.c) << u.name;
        EXPECT_GT(body.boxMax.y * scale, 0.85f * u.h) << u.name;
        EXPECT_LT(body.boxMax.y * scale, 1.15f * u.h) << u.name;
    }
}

const X_MESH* FirstMesh(const std::vector<X_FRAME>& frames)
{
    for (const X_FRAME& frame : frames)
    {
        if (!frame.meshes.empty()) return &frame.meshes[0];
        if (const X_MESH* inside = FirstMesh(frame.children)) return inside;
    }
    return nullptr;
}

TEST_F(MEDIA_UNITS_TEST, EveryUnitVertexIsStoredOnceAndFollowsOneBoneWholly)
{
    // a vertex listed twice costs its skinning twice; one on two bones, or none, tears at the joints
    for (const char* name : {"1.x", "2.x", "3.x"})
    {
        X_READ_RESULT read = LoadXFile(std::string("Media/units/") + name);
        ASSERT_TRUE(read.Ok()) << read.error;
        const X_MESH* mesh = FirstMesh(read.file.frames);
        ASSERT_NE(mesh, nullptr) << name;
        const size_t count = mesh->positions.size();
        ASSERT_EQ(mesh->normals.size(), count) << name;
        ASSERT_EQ(mesh->textureCoords.size(), count) << name;
        std::vector<int> bone(count, -1);
        for (size_t b = 0; b < mesh->skinWeights.size(); ++b)
            for (size_t i = 0; i < mesh->skinWeights[b].vertexIndices.size(); ++i)
            {
                uint32_t v = mesh->skinWeights[b].vertexIndices[i];
                EXPECT_EQ(bone[v], -1) << name << " vertex " << v << " on a second bone";
                EXPECT_EQ(mesh->skinWeights[b].weights[i], 1.0f) << name << " vertex " << v;
                bone[v] = int(b);
            }
        EXPECT_EQ(std::count(bone.begin(), bone.end(), -1), 0) << name << ": vertices on no bone";

        std::vector<std::array<float, 9>> vertices;
        for (size_t v = 0; v < count; ++v)
        {
            const VECTOR3 &p = mesh->positions[v], &n = mesh->normals[v];
            const VECTOR2& t = mesh->textureCoords[v];
            vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, float(bone[v])});
        }
        std::sort(vertices.begin(), vertices.end());
        EXPECT_EQ(std::adjacent_find(vertices.begin(), vertices.end()), vertices.end()) << name;
    }
}

TEST_F(MEDIA_UNITS_TEST, MagiciansStaffTipLeadsTheCast)
{
    SKINNED_MESH mesh;
    mesh.Load("Media/units/3.x", device.get());
    ASSERT_NE(mesh.FindFrame("Staff"), nullptr);
    std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
    Select(*controller, 4);
    mesh.Animate(MatrixIdentity(), controller.get(), 0);
    VECTOR3 resting{mesh.FindFrame("Staff")->combined[3][0], mesh.FindFrame("Staff")->combined[3][1],
                    mesh.FindFrame("Staff")->combined[3][2]};
    EXPECT_GT(resting.y, 4.8f); // held up beside the head
    Select(*controller, 1);
    mesh.Animate(MatrixIdentity(), controller.get(), 0.6f);
    const MATRIX& cast = mesh.FindFrame("Staff")->combined;
    EXPECT_LT(cast[3][2], resting.z - 1.0f) << "the tip swings toward the target";
}

} // namespace
