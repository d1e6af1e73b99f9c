#include "platform/model/frame_hierarchy.h"
#include "platform/model/mesh_loader.h"

#include "model_fixtures.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace
{
const std::string FIXTURES = VARDEK_FIXTURES "/x/";

std::vector<VECTOR3> Positions(TRIMESH& mesh)
{
    std::vector<VECTOR3> out(mesh.VertexCount());
    const auto* bytes = static_cast<const uint8_t*>(mesh.LockVertexBuffer(LOCK_READONLY));
    for (uint32_t i = 0; i < mesh.VertexCount(); ++i)
        std::memcpy(&out[i], bytes + size_t(i) * mesh.BytesPerVertex(), sizeof(VECTOR3));
    mesh.UnlockVertexBuffer();
    return out;
}

// Base records only; keeps count of what is alive and can refuse the n-th frame.
class COUNTING_ALLOCATOR : public ALLOCATE_HIERARCHY
{
  public:
    std::vector<std::string> framesMade;
    std::set<const void*> alive;
    int refuseFrame = -1; // index of the frame to refuse, -1 for none

    FRAME* CreateFrame(const std::string& name) override
    {
        if (int(framesMade.size()) == refuseFrame) return nullptr;
        framesMade.push_back(name);
        auto* frame = new FRAME;
        frame->name = name;
        alive.insert(frame);
        return frame;
    }
    MESH_CONTAINER* CreateMeshContainer(const std::string& name, std::shared_ptr<TRIMESH> mesh,
                                        const std::vector<MODEL_MATERIAL>& materials,
                                        std::shared_ptr<const SKIN_INFO> skinInfo) override
    {
        auto* container = new MESH_CONTAINER{name, std::move(mesh), std::move(skinInfo), nullptr};
        lastMaterials = materials;
        alive.insert(container);
        return container;
    }
    void DestroyFrame(FRAME* frame) override
    {
        EXPECT_EQ(alive.erase(frame), 1u);
        delete frame;
    }
    void DestroyMeshContainer(MESH_CONTAINER* container) override
    {
        EXPECT_EQ(alive.erase(container), 1u);
        delete container;
    }
    std::vector<MODEL_MATERIAL> lastMaterials;
};

// Every frame's world matrix, as the frames' local matrices compose.
void Combine(FRAME* frame, const MATRIX& parent, std::function<void(FRAME&, const MATRIX&)> visit)
{
    for (; frame; frame = frame->frameSibling)
    {
        MATRIX combined = MatrixMultiply(frame->transformationMatrix, parent);
        visit(*frame, combined);
        Combine(frame->frameFirstChild, combined, visit);
    }
}
} // namespace

TEST(MeshLoader, CubeInTextBinaryAndCompressedFormGivesTheSameMesh)
{
    std::unique_ptr<TRIMESH> text, other;
    std::vector<MODEL_MATERIAL> textMaterials, otherMaterials;
    ASSERT_EQ(LoadMeshFromX(FIXTURES + "test_cube_text.x", MESH_MANAGED, nullptr, text, textMaterials),
              RESULT_OK);
    EXPECT_EQ(text->Fvf(), uint32_t(FVF_XYZ | FVF_NORMAL | FVF_TEX1));
    EXPECT_EQ(text->FaceCount(), 12u);
    EXPECT_EQ(textMaterials.size(), 1u);
    for (const char* file : {"test_cube_binary.x", "test_cube_compressed.x"})
    {
        std::string error;
        ASSERT_EQ(LoadMeshFromX(FIXTURES + file, MESH_MANAGED, nullptr, other, otherMaterials, &error),
                  RESULT_OK)
            << error;
        ASSERT_EQ(other->VertexCount(), text->VertexCount()) << file;
        ASSERT_EQ(other->FaceCount(), text->FaceCount()) << file;
        std::vector<VECTOR3> a = Positions(*text), b = Positions(*other);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(Vec3Length(a[i] - b[i]), 0, 1e-5f) << file << " vertex " << i;
        EXPECT_EQ(0, std::memcmp(text->LockIndexBuffer(LOCK_READONLY), other->LockIndexBuffer(LOCK_READONLY),
                                 text->FaceCount() * 6))
            << file;
        EXPECT_EQ(otherMaterials.size(), textMaterials.size());
    }
}

TEST(MeshLoader, MaterialsFollowTheFileWithUnusedOnesKept)
{
    SCRATCH_FOLDER scratch;
    std::string x = model_fixtures::CubeX(7); // six sides: material 6 is never used
    std::unique_ptr<TRIMESH> mesh;
    std::vector<MODEL_MATERIAL> materials;
    ASSERT_EQ(
        LoadMeshFromX(scratch.Write("cube.x", {x.begin(), x.end()}), MESH_MANAGED, nullptr, mesh, materials),
        RESULT_OK);
    ASSERT_EQ(materials.size(), 7u);
    EXPECT_EQ(mesh->AttributeTable().size(), 6u);
    EXPECT_EQ(materials[0].textureFilename, "missing.png");
    EXPECT_EQ(materials[1].textureFilename, "wood.png");
    EXPECT_EQ(materials[2].textureFilename, "");
    const MATERIAL& m = materials[6].material;
    EXPECT_FLOAT_EQ(m.diffuse.r, 0.7f);
    EXPECT_FLOAT_EQ(m.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(m.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(m.power, 8.0f);
    EXPECT_FLOAT_EQ(m.specular.b, 0.3f);
    EXPECT_FLOAT_EQ(m.emissive.b, 0.4f);
    EXPECT_EQ(m.ambient.r + m.ambient.g + m.ambient.b + m.ambient.a, 0.0f); // the old loader left it black
}

TEST(MeshLoader, VertexColoursJoinTheFormat)
{
    std::unique_ptr<TRIMESH> mesh;
    std::vector<MODEL_MATERIAL> materials;
    ASSERT_EQ(
        LoadMeshFromX(FIXTURES + "kwxport_test_cubewithvcolors.x", MESH_MANAGED, nullptr, mesh, materials),
        RESULT_OK);
    EXPECT_EQ(mesh->Fvf() & FVF_DIFFUSE, uint32_t(FVF_DIFFUSE));
}

TEST(MeshLoader, AVertexWithTwoNormalsBecomesTwo)
{
    X_MESH quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.faces = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    quad.normals = {{0, 0, -1}, {0, 1, 0}, {0, 0, -1}};
    quad.normalFaces = {{{0, 0, 0}}, {{1, 1, 2}}}; // normal 2 equals normal 0: vertex 3 is no copy
    LOADED_MESH loaded;
    std::string error;
    ASSERT_TRUE(BuildMesh(quad, MESH_MANAGED, nullptr, loaded, error)) << error;
    EXPECT_EQ(loaded.sourceVertex, (std::vector<uint32_t>{0, 1, 2, 3, 0, 2}));
    EXPECT_EQ(Positions(*loaded.mesh)[4], VECTOR3(0, 0, 0));

    X_MESH empty;
    EXPECT_FALSE(BuildMesh(empty, MESH_MANAGED, nullptr, loaded, error));
    EXPECT_FALSE(error.empty());
}

TEST(MeshLoader, BadFilesFailWithAReason)
{
    SCRATCH_FOLDER scratch;
    std::string cube = model_fixtures::CubeX(3);
    for (const std::string& file :
         {scratch.Path("none.x"), scratch.Path("two\nlines\x1b[2J.x"),
          scratch.Write("cut.x", {cube.begin(), cube.begin() + long(cube.size() / 3)}),
          FIXTURES + "malformed_skinweights_oob.x"})
    {
        std::unique_ptr<TRIMESH> mesh;
        std::vector<MODEL_MATERIAL> materials;
        std::string error;
        EXPECT_EQ(LoadMeshFromX(file, MESH_MANAGED, nullptr, mesh, materials, &error), RESULT_FAIL) << file;
        EXPECT_EQ(mesh, nullptr);
        EXPECT_TRUE(materials.empty());
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(error.find('\x1b'), std::string::npos);
    }
}

TEST(FrameHierarchy, ArmLoadsFramesContainerAndController)
{
    SCRATCH_FOLDER scratch;
    std::string x = model_fixtures::ArmX();
    COUNTING_ALLOCATOR alloc;
    FRAME* root = nullptr;
    std::unique_ptr<ANIMATION_CONTROLLER> controller;
    ASSERT_EQ(LoadMeshHierarchyFromX(scratch.Write("arm.x", {x.begin(), x.end()}), MESH_MANAGED, nullptr,
                                     alloc, root, controller),
              RESULT_OK);
    EXPECT_EQ(alloc.framesMade, (std::vector<std::string>{"Arm", "Upper", "Lower", "Staff"}));
    ASSERT_EQ(root->name, "Arm");
    EXPECT_EQ(root->frameSibling->name, "Upper"); // the second top-level frame
    EXPECT_EQ(FrameFind(root, "Lower")->transformationMatrix, MatrixTranslation(1, 0, 0));
    EXPECT_EQ(FrameFind(root, "Nothing"), nullptr);

    MESH_CONTAINER* container = root->meshContainer;
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->name, "ArmMesh");
    ASSERT_NE(container->skinInfo, nullptr);
    EXPECT_EQ(container->skinInfo->GetNumBones(), 2u);
    EXPECT_EQ(container->skinInfo->GetBoneName(0), "Upper");
    EXPECT_EQ(container->skinInfo->GetBoneOffsetMatrix(1), MatrixTranslation(-1, 0, 0));
    EXPECT_EQ(alloc.lastMaterials.size(), 1u);
    EXPECT_EQ(alloc.lastMaterials[0].textureFilename, "arm.png");

    ASSERT_NE(controller, nullptr);
    const char* names[] = {"Die", "Attack", "Run", "Walk", "Still"};
    ASSERT_EQ(controller->GetMaxNumAnimationSets(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(controller->GetAnimationSet(i)->GetName(), names[i]);
    EXPECT_EQ(controller->GetTrackAnimationSet(0), controller->GetAnimationSet(0));
    EXPECT_EQ(controller->GetNumAnimationOutputs(), 4u);
    EXPECT_EQ(controller->GetMaxNumTracks(), 2u);

    FrameDestroy(root, alloc);
    EXPECT_TRUE(alloc.alive.empty());
}

TEST(FrameHierarchy, RefusedAllocationUndoesTheLoad)
{
    SCRATCH_FOLDER scratch;
    std::string x = model_fixtures::ArmX();
    std::string path = scratch.Write("arm.x", {x.begin(), x.end()});
    for (int refuse = 0; refuse < 4; ++refuse)
    {
        COUNTING_ALLOCATOR alloc;
        alloc.refuseFrame = refuse;
        FRAME* root = reinterpret_cast<FRAME*>(&alloc); // must be overwritten
        std::unique_ptr<ANIMATION_CONTROLLER> controller;
        std::string error;
        EXPECT_EQ(LoadMeshHierarchyFromX(path, MESH_MANAGED, nullptr, alloc, root, controller, &error),
                  RESULT_FAIL);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(controller, nullptr);
        EXPECT_TRUE(alloc.alive.empty()) << "refusing frame " << refuse;
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
}

// In the character's bind set every bone sits where its offset matrix undoes it, which holds only when
// the file's matrices, quaternions and offsets are all read the way round they were written.
TEST(FrameHierarchy, CharacterBindPoseMatchesItsBoneOffsets)
{
    COUNTING_ALLOCATOR alloc;
    FRAME* root = nullptr;
    std::unique_ptr<ANIMATION_CONTROLLER> controller;
    ASSERT_EQ(
        LoadMeshHierarchyFromX(FIXTURES + "Testwuson.X", MESH_MANAGED, nullptr, alloc, root, controller),
        RESULT_OK);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->GetNumAnimationSets(), 3u);
    EXPECT_EQ(controller->GetAnimationSet(0)->GetName(), "Wuson_Run");
    EXPECT_EQ(controller->GetAnimationSet(1)->GetName(), "Wuson_Walk");
    EXPECT_EQ(controller->GetAnimationSet(2)->GetName(), "Wuson_Bind");
    EXPECT_GT(controller->GetAnimationSet(0)->GetPeriod(), 0.0);

    controller->SetTrackAnimationSet(0, controller->GetAnimationSet(2));
    controller->AdvanceTime(0);
    const SKIN_INFO& skin = *FrameFind(root, "Wuson")->meshContainer->skinInfo;
    std::map<std::string, MATRIX> world;
    Combine(root, MatrixIdentity(),
            [&](FRAME& frame, const MATRIX& combined) { world[frame.name] = combined; });
    MATRIX first = MatrixMultiply(skin.GetBoneOffsetMatrix(0), world.at(skin.GetBoneName(0)));
    for (uint32_t i = 1; i < skin.GetNumBones(); ++i)
    {
        MATRIX m = MatrixMultiply(skin.GetBoneOffsetMatrix(i), world.at(skin.GetBoneName(i)));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m[r][c], first[r][c], 2e-3f) << skin.GetBoneName(i);
    }
    FrameDestroy(root, alloc);
}
