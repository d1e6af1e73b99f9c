// Drawing the terrain: the explored, visible patches and objects of a frame, and once per map the whole
// map from above for the minimap; and the ground the camera rides on.
#include "render/camera.h"
#include "render/ray.h"
#include "terrain/terrain.h"

#include <cstring>
#include <vector>

std::optional<float> TERRAIN::GroundHeight(float x, float z) const
{
    std::optional<float> height;
    const float row = -z;
    for (const auto& patch : patches)
    {
        // Upper bounds exclusive here, although a patch covers them: one patch answers for a shared edge.
        if (!(static_cast<float>(patch->x0) <= x && x < static_cast<float>(patch->x1) &&
              static_cast<float>(patch->y0) <= row && row < static_cast<float>(patch->y1)))
            continue;
        RAY down{{x, 10000.0f, z}, {0, -1, 0}};
        float hit = down.DistanceToMesh(patch->mesh.get());
        if (hit >= 0) height = 10000.0f - hit;
    }
    return height;
}

void TERRAIN::DrawPatches(const MATRIX& viewProjection, const CAMERA* camera)
{
    terrainVS.SetMatrix(terrainMatW, MatrixIdentity());
    terrainVS.SetMatrix(terrainMatVP, viewProjection);
    terrainVS.SetVector3(terrainDirToSun, sunDirection);
    terrainVS.Activate();
    std::vector<TERRAIN_PATCH*> shown;
    for (const auto& patch : patches)
        if (!camera || (patch->visible && !camera->CullBox(patch->boxMax, patch->boxMin)))
            shown.push_back(patch.get());
    // Where one ground alone shows, the blend comes to that ground's texel: ter1.ps reads just it and the
    // fog, two texture reads a pixel instead of five. Without ter1.ps the blend draws those faces too.
    const bool oneGround = oneGroundPS.pixelShader != nullptr;
    const uint32_t blendEnd = oneGround ? PATCH_ONE_GROUND : PATCH_ONE_GROUND + 3;
    terrainPS.Activate();
    for (TERRAIN_PATCH* patch : shown)
        for (uint32_t subset = PATCH_BLEND; subset < blendEnd; ++subset)
            patch->Draw(subset);
    if (oneGround)
    {
        oneGroundPS.Activate();
        for (uint32_t t = 0; t < 3; ++t)
        {
            device->SetTexture(1, t < groundTextures.size() ? groundTextures[t].get() : nullptr);
            for (TERRAIN_PATCH* patch : shown)
                patch->Draw(PATCH_ONE_GROUND + t);
        }
        device->SetTexture(1, groundTextures.empty() ? nullptr : groundTextures[0].get());
    }
    terrainPS.Deactivate();
    terrainVS.Deactivate();
}

void TERRAIN::DrawObjects(const MATRIX& viewProjection, const CAMERA* camera)
{
    objectVS.SetMatrix(objectMatW, MatrixIdentity());
    objectVS.SetMatrix(objectMatVP, viewProjection);
    objectVS.SetVector3(objectDirToSun, sunDirection);
    objectVS.SetVector3(objectMapSize, {static_cast<float>(columns), static_cast<float>(rows), 0.0f});
    objectVS.Activate();
    objectPS.Activate();
    for (const TERRAIN_OBJECT& object : terrainObjects)
    {
        if (camera && (!object.visible || camera->CullBox(object.boxMax, object.boxMin))) continue;
        objectVS.SetMatrix(objectMatW, object.instance.WorldMatrix());
        object.instance.Draw();
    }
    objectVS.Deactivate();
    objectPS.Deactivate();
}

void TERRAIN::Render(CAMERA& camera)
{
    if (!device) return;
    device->SetRenderState(RENDER_STATE::LIGHTING, 0);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);
    device->SetTexture(0, alphaMap.get());
    for (uint32_t t = 0; t < 3; ++t)
        device->SetTexture(1 + t, t < groundTextures.size() ? groundTextures[t].get() : nullptr);
    device->SetTexture(4, m_pFogOfWarTexture.get());
    device->SetMaterial(groundMaterial);
    const MATRIX viewProjection = MatrixMultiply(camera.ComputeView(), camera.ComputeProjection());
    device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());

    DrawPatches(viewProjection, &camera);
    for (uint32_t stage = 1; stage <= 4; ++stage)
        device->SetTexture(stage, nullptr);
    device->SetTexture(1, m_pFogOfWarTexture.get());
    DrawObjects(viewProjection, &camera);
}

void TERRAIN::SetTopDownCamera()
{
    if (!device) return;
    const float centreX = static_cast<float>(columns - 1) * 0.5f;
    const float centreZ = static_cast<float>(1 - rows) * 0.5f;
    device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
    // Up is +Z, the direction of row 0, so row 0 is at the top of the picture and column 0 at the left.
    device->SetTransform(MATRIX_SLOT::VIEW,
                         MatrixLookAtLH({centreX, 1000.0f, centreZ}, {centreX, 0.0f, centreZ}, {0, 0, 1}));
    device->SetTransform(MATRIX_SLOT::PROJECTION, MatrixOrthoLH(static_cast<float>(columns - 1),
                                                                static_cast<float>(rows - 1), 0.1f, 2000.0f));
}

void TERRAIN::RenderLandscape()
{
    // Without its render target there is no picture to draw (and the back buffer is left alone).
    if (!device || !m_pLandScape) return;
    SetTopDownCamera();
    TEXTURE* previous = device->GetRenderTarget();
    device->SetRenderTarget(m_pLandScape.get());
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(RENDER_STATE::LIGHTING, 0);
    device->SetRenderState(RENDER_STATE::ZWRITEENABLE, 1);

    // Stands in for the fog texture: the picture shows the whole map, unshadowed and unfogged.
    std::unique_ptr<TEXTURE> white = device->CreateTexture(32, 32, 1, USAGE::DYNAMIC, FORMAT::L8);
    LOCKED_RECT locked;
    if (white && white->LockRect(0, locked, LOCK_NONE))
    {
        for (int32_t y = 0; y < 32; ++y)
            std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, 255, 32);
        white->UnlockRect(0);
    }
    device->SetTexture(0, alphaMap.get());
    for (uint32_t t = 0; t < 3; ++t)
        device->SetTexture(1 + t, t < groundTextures.size() ? groundTextures[t].get() : nullptr);
    device->SetTexture(4, white.get());
    device->SetMaterial(groundMaterial);
    device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
    const MATRIX viewProjection = MatrixMultiply(device->GetTransform(MATRIX_SLOT::VIEW),
                                                 device->GetTransform(MATRIX_SLOT::PROJECTION));

    DrawPatches(viewProjection, nullptr);
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
        device->SetTexture(stage, nullptr);
    device->SetTexture(1, white.get());
    DrawObjects(viewProjection, nullptr);

    device->SetTexture(1, nullptr);
    white.reset();
    device->EndScene();
    device->SetRenderTarget(previous);
}
