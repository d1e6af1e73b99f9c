// Drawing a side: its objects through the object shaders, darkened where the fog lies, then its fires.
#include "effects/fire.h"
#include "objects/unit.h"
#include "players/player.h"
#include "render/camera.h"
#include "render/shader.h"
#include "terrain/terrain.h"

SHADER mapObjectVS;
SHADER mapObjectPS;

namespace
{
// Handles of the two shaders' constants, fetched once at load.
struct OBJECT_CONSTANTS
{
    CONSTANT_HANDLE matW = nullptr, matVP = nullptr, dirToSun = nullptr, vertexCol = nullptr,
                    mapSize = nullptr, tmCol = nullptr;
} constants;
} // namespace

void LoadPlayerResources(DEVICE* device)
{
    mapObjectVS.Load(device, "Media/shaders/li.vs", true);
    constants.matW = mapObjectVS.GetConstant("matW");
    constants.matVP = mapObjectVS.GetConstant("matVP");
    constants.dirToSun = mapObjectVS.GetConstant("DirToSun");
    constants.vertexCol = mapObjectVS.GetConstant("vertexCol");
    constants.mapSize = mapObjectVS.GetConstant("mapSize");
    mapObjectPS.Load(device, "Media/shaders/te.ps", false);
    constants.tmCol = mapObjectPS.GetConstant("tmCol");
}

void ReleasePlayerResources()
{
    mapObjectVS.Release();
    mapObjectPS.Release();
    constants = {};
}

void PLAYER::Render(CAMERA& camera)
{
    MATRIX viewProjection = MatrixMultiply(camera.ComputeView(), camera.ComputeProjection());
    mapObjectVS.SetMatrix(constants.matVP, viewProjection);
    mapObjectVS.SetVector3(constants.dirToSun, Vec3Normalize({0.5f, 1.0f, -0.5f}));
    if (terrain)
        mapObjectVS.SetVector3(constants.mapSize, {float(terrain->columns), float(terrain->rows), 0});
    mapObjectPS.SetVector4(constants.tmCol, {colour.r, colour.g, colour.b, colour.a});
    if (device && terrain) device->SetTexture(1, terrain->m_pFogOfWarTexture.get());
    mapObjectVS.SetVector4(constants.vertexCol, {1, 1, 1, 1});
    mapObjectVS.Activate();
    mapObjectPS.Activate();
    for (const auto& object : objects)
    {
        BOX box = object->GetBoundingBox();
        if (camera.CullBox(box.boxMax, box.boxMin)) continue;
        // A unit's skinned mesh is posed in world space already.
        mapObjectVS.SetMatrix(constants.matW,
                              object->isBuilding ? object->GetWorldMatrix() : MatrixIdentity());
        object->Render();
    }
    // The side's units wait in their meshes' batches.
    mapObjectVS.SetMatrix(constants.matW, MatrixIdentity());
    DrawQueuedUnits();
    mapObjectVS.Deactivate();
    mapObjectPS.Deactivate();
    for (const auto& object : objects)
        if (object->isBuilding)
            for (const auto& fire : static_cast<BUILDING&>(*object).fires)
                fire->Render();
}
