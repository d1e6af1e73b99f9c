/*
 * Draws one side's objects with a vertex and a pixel shader, then the fires of its buildings
 * without them. Load comes before Render, since it fetches the constant handles that Render sets.
 * Values shared by the whole side are set once per call, the world matrix once per drawn object.
 */
#include "app/side_render.h"

#include "effects/fire.h"
#include "terrain/terrain.h"

void SIDE_RENDER::Load(DEVICE* device)
{
    vertexShader.Load(device, "Media/shaders/li.vs", true);
    matW = vertexShader.GetConstant("matW");
    matVP = vertexShader.GetConstant("matVP");
    dirToSun = vertexShader.GetConstant("DirToSun");
    vertexCol = vertexShader.GetConstant("vertexCol");
    mapSize = vertexShader.GetConstant("mapSize");
    pixelShader.Load(device, "Media/shaders/te.ps", false);
    tmCol = pixelShader.GetConstant("tmCol");
}

void SIDE_RENDER::Release()
{
    vertexShader.Release();
    pixelShader.Release();
    // The handles came from the shaders just released, so they are dropped with them.
    matW = matVP = dirToSun = vertexCol = mapSize = tmCol = nullptr;
}

void SIDE_RENDER::Render(PLAYER& side, CAMERA& camera, const TERRAIN& terrain)
{
    if (!side.device) return;
    vertexShader.SetMatrix(matVP, MatrixMultiply(camera.ComputeView(), camera.ComputeProjection()));
    vertexShader.SetVector3(dirToSun, Vec3Normalize({0.5f, 1.0f, -0.5f}));
    vertexShader.SetVector3(mapSize, {float(terrain.columns), float(terrain.rows), 0.0f});
    pixelShader.SetVector4(tmCol, {side.colour.r, side.colour.g, side.colour.b, side.colour.a});
    side.device->SetTexture(1, terrain.m_pFogOfWarTexture.get());
    // Set on each call because the shaders are public, and other drawing may have left its own
    // tint here.
    vertexShader.SetVector4(vertexCol, {1, 1, 1, 1});
    vertexShader.Activate();
    pixelShader.Activate();
    for (const auto& object : side.objects)
    {
        if (!object) continue;
        const BOX box = object->GetBoundingBox();
        if (camera.CullBox(box.boxMax, box.boxMin)) continue;
        // A unit's skinned mesh is posed in world space already.
        vertexShader.SetMatrix(matW, object->isBuilding ? object->GetWorldMatrix() : MatrixIdentity());
        object->Render();
    }
    vertexShader.Deactivate();
    pixelShader.Deactivate();
    // This second pass makes no camera test, so fires are rendered even for a building culled
    // above.
    for (const auto& object : side.objects)
        if (object && object->isBuilding)
            for (const auto& fire : static_cast<BUILDING&>(*object).fires)
                if (fire) fire->Render();
}
