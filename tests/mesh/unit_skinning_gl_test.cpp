// The three unit meshes skinned on the graphics card give the processor's poses: the vertices read back
// from the GL device match the processor's loop in every animation, and a unit drawn from either shows
// the same picture.
#include "mesh/skinned_mesh.h"

#include "object_meshes.h"
#include "tests/platform/gl/gl_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
class UnitSkinningGl : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        const GPU_SKINNING_ON onTheCard;
        LoadObjectMeshes(&TestDevice(), VARDEK_BIN_DIR);
    }
    static void TearDownTestSuite() { ReleaseObjectMeshes(); }

    DEVICE& device = TestDevice();

    // The frame's skinned container of a unit mesh: each unit type has one.
    static SKIN_CONTAINER* Body(SKINNED_MESH& mesh)
    {
        SKIN_CONTAINER* body = nullptr;
        std::vector<FRAME*> frames{mesh.rootFrame};
        while (!frames.empty())
        {
            FRAME* frame = frames.back();
            frames.pop_back();
            if (!frame) continue;
            auto* container = static_cast<SKIN_CONTAINER*>(frame->meshContainer);
            if (container && container->skinInfo) body = container;
            frames.push_back(frame->frameSibling);
            frames.push_back(frame->frameFirstChild);
        }
        return body;
    }

    // Poses the mesh on the given set and time under a turned, moved and shrunk world, and draws it.
    static void DrawPose(DEVICE& device, SKINNED_MESH& mesh, ANIMATION_CONTROLLER& controller, uint32_t set,
                         double time)
    {
        controller.SetTrackAnimationSet(0, controller.GetAnimationSet(set));
        controller.SetTrackPosition(0, time);
        const MATRIX world =
            MatrixMultiply(MatrixMultiply(MatrixScaling(0.2f, 0.2f, 0.2f), MatrixRotationY(0.7f)),
                           MatrixTranslation(3, 0.5f, -2));
        mesh.Animate(world, &controller, 0.0f);
        ASSERT_EQ(device.BeginScene(), RESULT_OK);
        mesh.Draw();
        device.EndScene();
    }

    // The body's vertices as the processor's plain loop skins them with the bone matrices of the last draw.
    static std::vector<uint8_t> ProcessorPose(SKIN_CONTAINER& body)
    {
        TRIMESH& bindPose = *body.bindPoseMesh;
        std::vector<uint8_t> skinned(size_t(bindPose.VertexCount()) * bindPose.BytesPerVertex());
        const void* source = bindPose.LockVertexBuffer(LOCK_READONLY);
        EXPECT_EQ(body.skinInfo->UpdateSkinnedMesh(body.boneMatrices.data(), source, skinned.data(),
                                                   SKINNING::PLAIN),
                  RESULT_OK);
        bindPose.UnlockVertexBuffer();
        return skinned;
    }
};
} // namespace

TEST_F(UnitSkinningGl, EveryUnitTypeTakesTheProcessorsPoseInEveryAnimation)
{
    ASSERT_EQ(unitMeshes.size(), 3u);
    for (size_t type = 0; type < unitMeshes.size(); ++type)
    {
        SKINNED_MESH& mesh = *unitMeshes[type];
        SKIN_CONTAINER* body = Body(mesh);
        ASSERT_NE(body, nullptr) << "unit type " << type;
        ASSERT_NE(body->deviceSkin, nullptr) << "the GL device skins on the graphics card";
        const VERTEX_LAYOUT& layout = body->bindPoseMesh->Layout();
        std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
        for (uint32_t set = 0; set < controller->GetMaxNumAnimationSets(); ++set)
            for (double time : {0.1, 0.55})
            {
                SCOPED_TRACE("unit type " + std::to_string(type) + ", set " + std::to_string(set) +
                             ", time " + std::to_string(time));
                DrawPose(device, mesh, *controller, set, time);
                const std::vector<uint8_t> expected = ProcessorPose(*body);
                std::vector<uint8_t> actual;
                ASSERT_TRUE(body->deviceSkin->ReadVertices(actual));
                ASSERT_EQ(actual.size(), expected.size());
                float worst = 0;
                size_t otherBytesDiffer = 0;
                for (size_t v = 0; v < expected.size() / layout.stride; ++v)
                    for (uint32_t word = 0; word < layout.stride / 4; ++word)
                    {
                        const size_t at = v * layout.stride + word * 4;
                        const uint32_t offset = word * 4;
                        const bool blended = (offset >= uint32_t(layout.position) &&
                                              offset < uint32_t(layout.position) + 12) ||
                                             (layout.normal >= 0 && offset >= uint32_t(layout.normal) &&
                                              offset < uint32_t(layout.normal) + 12);
                        if (!blended)
                        {
                            otherBytesDiffer += std::memcmp(&actual[at], &expected[at], 4) != 0;
                            continue;
                        }
                        float a, e;
                        std::memcpy(&a, &actual[at], 4);
                        std::memcpy(&e, &expected[at], 4);
                        worst = std::max(worst, std::fabs(a - e) / (1.0f + std::fabs(e)));
                    }
                EXPECT_LT(worst, 1e-5f);
                EXPECT_EQ(otherBytesDiffer, 0u);
            }
    }
}

TEST_F(UnitSkinningGl, AUnitDrawnFromEitherSkinLooksTheSame)
{
    for (size_t type = 0; type < unitMeshes.size(); ++type)
    {
        SCOPED_TRACE("unit type " + std::to_string(type));
        SKINNED_MESH& mesh = *unitMeshes[type];
        SKIN_CONTAINER* body = Body(mesh);
        ASSERT_NE(body, nullptr);
        std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
        ResetStates(device);
        device.SetRenderState(RENDER_STATE::LIGHTING, 0); // the textures as they are
        device.SetRenderState(RENDER_STATE::CULLMODE, CULL_NONE);
        // Looking at the posed unit from in front, framed about its middle.
        device.SetTransform(MATRIX_SLOT::VIEW, MatrixLookAtLH({3, 0.7f, -6}, {3, 0.7f, -2}, {0, 1, 0}));
        device.SetTransform(MATRIX_SLOT::PROJECTION, MatrixOrthoLH(1.2f, 0.9f, 0.1f, 100));
        auto picture = [&]
        {
            device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            DrawPose(device, mesh, *controller, 1, 0.4);
            return Read(device);
        };
        const PIXELS graphicsCard = picture();
        std::unique_ptr<SKIN_OBJECT> skin = std::move(body->deviceSkin); // the processor's loop from here
        const PIXELS processor = picture();
        body->deviceSkin = std::move(skin);

        size_t covered = 0, differing = 0;
        for (size_t i = 0; i < processor.argb.size(); ++i)
        {
            covered += processor.argb[i] != 0xFF000000;
            differing += !Near(graphicsCard.argb[i], processor.argb[i], 8);
        }
        EXPECT_GT(covered, 5000u) << "the unit is in the picture";
        // Rounding may move an edge across a pixel centre here and there, never more.
        EXPECT_LE(differing, covered / 200);
    }
}
