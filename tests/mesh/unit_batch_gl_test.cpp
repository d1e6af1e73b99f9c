// The unit meshes the build generates, skinned on the processor and queued: a crowd drawn together, a
// batch per unit type and material, shows on the GL device exactly the picture it shows drawn unit by unit.
#include "mesh/skinned_mesh.h"

#include "object_meshes.h"
#include "tests/platform/gl/gl_test_support.h"

#include <cmath>

namespace
{
class UnitBatchGl : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        setenv("VARDEK_GPU_SKINNING", "0", 1); // the batches are the processor's way
        LoadObjectMeshes(&TestDevice(), VARDEK_BIN_DIR);
        unsetenv("VARDEK_GPU_SKINNING");
    }
    static void TearDownTestSuite() { ReleaseObjectMeshes(); }

    // Whether some container of the frames (and their siblings and children) has a batch.
    static bool Batched(const FRAME* frame)
    {
        if (!frame) return false;
        const auto* container = static_cast<const SKIN_CONTAINER*>(frame->meshContainer);
        return (container && container->batch) || Batched(frame->frameSibling) ||
               Batched(frame->frameFirstChild);
    }
};

struct CROWD_UNIT
{
    SKINNED_MESH* mesh;
    std::unique_ptr<ANIMATION_CONTROLLER> controller;
    MATRIX world;
};
} // namespace

TEST_F(UnitBatchGl, ACrowdDrawnTogetherLooksAsDrawnUnitByUnit)
{
    DEVICE& device = TestDevice();
    ASSERT_EQ(unitMeshes.size(), 3u);
    for (const auto& mesh : unitMeshes)
        ASSERT_TRUE(Batched(mesh->rootFrame));
    // Seventy of each type, more than a batch of any of them holds, in ranks close enough to hide one
    // another in part, each turned its own way and in its own set and time.
    std::vector<CROWD_UNIT> crowd;
    for (int i = 0; i < 210; ++i)
    {
        SKINNED_MESH* mesh = unitMeshes[size_t(i % 3)].get();
        CROWD_UNIT unit{mesh, mesh->CloneController(), {}};
        unit.controller->SetTrackAnimationSet(0, unit.controller->GetAnimationSet(uint32_t(i % 5)));
        unit.controller->SetTrackPosition(0, 0.037 * i);
        unit.world =
            MatrixMultiply(MatrixMultiply(MatrixScaling(0.2f, 0.2f, 0.2f), MatrixRotationY(0.9f * float(i))),
                           MatrixTranslation(0.5f * float(i % 15), 0, -0.5f * float(i / 15)));
        crowd.push_back(std::move(unit));
    }
    ResetStates(device);
    device.SetRenderState(RENDER_STATE::LIGHTING, 0); // the textures as they are
    device.SetTransform(MATRIX_SLOT::VIEW, MatrixLookAtLH({3.5f, 2.5f, 2.5f}, {3.5f, 0, -3.5f}, {0, 1, 0}));
    device.SetTransform(MATRIX_SLOT::PROJECTION, MatrixPerspectiveFovLH(0.9f, 4.0f / 3.0f, 0.5f, 50));
    auto picture = [&](bool together)
    {
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device.BeginScene(), RESULT_OK);
        for (CROWD_UNIT& unit : crowd)
        {
            unit.mesh->Animate(unit.world, unit.controller.get(), 0.0f);
            together ? unit.mesh->Queue() : unit.mesh->Draw();
        }
        for (const auto& mesh : unitMeshes)
            mesh->DrawQueued();
        device.EndScene();
        return Read(device);
    };
    const PIXELS oneByOne = picture(false);
    const PIXELS together = picture(true);
    size_t covered = 0, differing = 0;
    for (size_t i = 0; i < oneByOne.argb.size(); ++i)
    {
        covered += oneByOne.argb[i] != 0xFF000000;
        differing += oneByOne.argb[i] != together.argb[i];
    }
    EXPECT_GT(covered, 50000u) << "the crowd is in the picture";
    EXPECT_EQ(differing, 0u);
}
