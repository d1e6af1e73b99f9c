// A new map: the per-match resources, the generation pipeline, the scattered objects and the loading
// screen shown while all this runs.
#include "terrain/terrain.h"

#include "core/trace_log.h"
#include "platform/image/texture_loader.h"
#include "platform/random.h"
#include "terrain/progress_texts.h"

#include <algorithm>

static const char* const MASK_FILE = "Media/heightmaps/hm.jpg";

std::vector<std::unique_ptr<MESH>> terrainMeshes;

void LoadTerrainMeshes(DEVICE* device)
{
    terrainMeshes.push_back(std::make_unique<MESH>("Media/meshes/tr.x", device));
    terrainMeshes.push_back(std::make_unique<MESH>("Media/meshes/st.x", device));
}

void ReleaseTerrainMeshes()
{
    terrainMeshes.clear();
}

void TERRAIN::Init(DEVICE* device_, int32_t columns_, int32_t rows_)
{
    device = device_;
    columns = std::max(columns_, 0);
    rows = std::max(rows_, 0);
    heightmap.reset();
    fogDirty = 1;
    tiles.assign(static_cast<size_t>(columns) * rows, MAP_TILE{});
    TakeOccupiedBits();

    groundTextures.clear();
    const char* const groundFiles[][2] = {{"Media/textures/g.jpg", "Could not load grass.jpg"},
                                          {"Media/textures/m.jpg", "Could not load stone.dds"},
                                          {"Media/textures/s.jpg", "Could not load snow.dds"}};
    for (const auto& ground : groundFiles)
    {
        std::unique_ptr<TEXTURE> texture;
        std::string error;
        if (device) texture = LoadTexture(*device, ground[0], error);
        if (!texture) TRACE_LOG().Write(ground[1]);
        groundTextures.push_back(std::move(texture));
    }

    alphaMap.reset();
    lightMap.reset();
    m_pFogOfWarTexture.reset();
    m_pLandScape.reset();
    if (device)
    {
        m_pFogOfWarTexture = device->CreateTexture(256, 256, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
        if (!m_pFogOfWarTexture) TRACE_LOG().Write("Failed to create texture: m_pFogOfWarTexture");
        m_pLandScape = device->CreateTexture(256, 256, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
        if (!m_pLandScape) TRACE_LOG().Write("Failed to create texture: m_pLandScape");
    }

    progressFont.reset();
    if (device) progressFont = FONT::Create(*device, 40, 0, "Arial Black");
    ShowProgress(TEXT_GENERATING, 0.0f);
    sunDirection = Vec3Normalize({1.0f, 0.6f, 0.5f});
    terrainPS.Load(device, "Media/shaders/ter.ps", false);
    oneGroundPS.Load(device, "Media/shaders/ter1.ps", false);
    terrainVS.Load(device, "Media/shaders/ter.vs", true);
    terrainMatW = terrainVS.GetConstant("matW");
    terrainMatVP = terrainVS.GetConstant("matVP");
    terrainDirToSun = terrainVS.GetConstant("DirToSun");
    objectPS.Load(device, "Media/shaders/ob.ps", false);
    objectVS.Load(device, "Media/shaders/ob.vs", true);
    objectMatW = objectVS.GetConstant("matW");
    objectMatVP = objectVS.GetConstant("matVP");
    objectDirToSun = objectVS.GetConstant("DirToSun");
    objectMapSize = objectVS.GetConstant("mapSize");
    const COLOR_VALUE grey{0.5f, 0.5f, 0.5f, 1.0f};
    groundMaterial = MATERIAL{grey, grey, grey, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};
    explored.assign(tiles.size(), 0);
    visibleNow.assign(tiles.size(), 0);
    ShowProgress(TEXT_GENERATING, 0.4f);
    Generate(15);
}

void TERRAIN::Clear()
{
    patches.clear();
    heightmap.reset();
    terrainObjects.clear();
}

void TERRAIN::Release()
{
    Clear();
    m_pFogOfWarTexture.reset();
    lightMap.reset();
    m_pLandScape.reset();
    progressFont.reset();
    groundTextures.clear();
    alphaMap.reset();
    for (SHADER* shader : {&terrainPS, &oneGroundPS, &terrainVS, &objectPS, &objectVS})
        shader->Release();
}

void TERRAIN::Generate(int32_t patchesPerSide)
{
    HEIGHTMAP mask(columns, rows, 2.0f);
    if (device) mask.LoadFromImage(*device, MASK_FILE);
    GenerateWithMask(mask, patchesPerSide);
}

void TERRAIN::GenerateWithMask(const HEIGHTMAP& mask, int32_t patchesPerSide)
{
    GenerateGround(mask);
    BuildPatches(patchesPerSide);
    BuildAlphaMap();
    BuildLightMap();
    RenderLandscape();
}

void TERRAIN::GenerateGround(const HEIGHTMAP& mask)
{
    Clear();
    heightmap = std::make_unique<HEIGHTMAP>(columns, rows, 20.0f);
    HEIGHTMAP detail(columns, rows, 2.0f);
    heightmap->FillPerlin(Rand() % 2000, 1.0f, 0.7f, 7);
    detail.FillPerlin(Rand() % 2000, 2.5f, 0.8f, 3);
    detail.LowerBy(detail.maxHeight * 0.4f);
    heightmap->MultiplyBy(detail);
    heightmap->MultiplyBy(mask);
    detail.Free();

    HEIGHTMAP vegetation(columns, rows, 1.0f);
    vegetation.FillPerlin(Rand() % 1000, 5.5f, 0.9f, 7);
    for (int32_t y = 0; y < rows; ++y)
    {
        for (int32_t x = 0; x < columns; ++x)
        {
            float v = heightmap->HeightAt(x, y), g = vegetation.HeightAt(x, y);
            // Rand is drawn only once everything before it holds: the draws are part of the map's seed.
            if (v == 0.0f && g > 0.7f && Rand() % 12 == 0)
                AddTerrainObject(0, x, y);
            else if (v >= 1.0f && g > 0.9f && Rand() % 30 == 0)
                AddTerrainObject(1, x, y);
        }
    }
    vegetation.Free();
    BuildTiles();
}

void TERRAIN::AddTerrainObject(int32_t meshIndex, int32_t x, int32_t y)
{
    TERRAIN_OBJECT object;
    object.x = x, object.y = y;
    MESH_INSTANCE& instance = object.instance;
    instance.position = {static_cast<float>(x), heightmap ? heightmap->HeightAt(x, y) : 0.0f,
                         -static_cast<float>(y)};
    int32_t r[5];
    for (int32_t& draw : r)
        draw = Rand();
    auto fraction = [](int32_t draw) { return static_cast<float>(draw % 1000) / 1000.0f; };
    instance.rotation = {fraction(r[0]) * 0.13f, fraction(r[1]) * 3.0f, fraction(r[2]) * 0.13f};
    float s = fraction(r[3]) * 0.5f + 0.5f;
    instance.scale = {s, fraction(r[4]) + 0.5f, s};
    // Without the meshes loaded (a tool, a test) the object has none and an empty box.
    const bool loaded = meshIndex >= 0 && static_cast<size_t>(meshIndex) < terrainMeshes.size();
    instance.mesh = loaded ? terrainMeshes[meshIndex].get() : nullptr;
    object.meshIndex = meshIndex;
    const BOX box = instance.BoundingBox();
    object.boxMax = box.boxMax, object.boxMin = box.boxMin;
    object.visible = 0;
    terrainObjects.push_back(object);
}

void TERRAIN::ShowProgress(const char* text, float fraction)
{
    if (!device) return;
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    device->BeginScene();
    if (progressFont)
        progressFont->DrawText(text, RECT{200, 250, 600, 300}, TEXT_CENTER | TEXT_VCENTER | TEXT_NOCLIP,
                               0xFF11FF00);
    const RECT frame{200, 300, 600, 340}, inside{202, 302, 598, 338};
    const RECT bar{202, 302, 202 + static_cast<int32_t>(fraction * 396.0f), 338};
    device->Clear(1, &frame, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    device->Clear(1, &inside, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->Clear(1, &bar, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    device->EndScene();
    device->Present();
}
