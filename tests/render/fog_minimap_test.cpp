#include "render/fog_minimap.h"

#include "flat_map.h"
#include "forwarding_device.h"
#include "platform/scripted/scripted_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int32_t> Edges(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Records the clears on the minimap target: the picture's whole-target clear and the sides' dot lists.
class CLEAR_RECORDER : public FORWARDING_DEVICE
{
  public:
    struct CLEAR
    {
        std::vector<std::vector<int32_t>> rects; // empty: the whole target
        COLOR color = 0;
    };
    RESULT Clear(uint32_t n, const RECT* r, uint32_t f, COLOR c, float z, uint32_t s) override
    {
        if (GetRenderTarget() == watched)
        {
            CLEAR clear{{}, c};
            for (uint32_t i = 0; i < n; ++i)
                clear.rects.push_back(Edges(r[i]));
            clears.push_back(clear);
        }
        return FORWARDING_DEVICE::Clear(n, r, f, c, z, s);
    }
    TEXTURE* watched = nullptr;
    std::vector<CLEAR> clears;
};

// The minimap of a 150 × 150 plain with red and blue sides, on a device that records its clears.
class MiniMap : public FLAT_MAP
{
  protected:
    MiniMap()
    {
        fog.device = &device;
        fog.sprite = &sprite;
        fog.line = &line;
        fog.m_pMiniMap = device.CreateTexture(FOG_SIZE, FOG_SIZE, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
        device.watched = fog.m_pMiniMap.get();
    }
    void See(int32_t x, int32_t y) { terrain.visibleNow[size_t(x + y * terrain.columns)] = 1; }
    void Explore(int32_t x, int32_t y) { terrain.explored[size_t(x + y * terrain.columns)] = 1; }

    CLEAR_RECORDER device;
    SPRITE sprite{device};
    LINE line{device};
    FOG_MINIMAP fog;
};
} // namespace

TEST(MiniMapDot, IsThreeByThreePixelsAroundTheTilesScaledPlace)
{
    struct CASE
    {
        int32_t x, y, columns, rows;
        std::vector<int32_t> rect;
    } cases[] = {
        {0, 0, 150, 150, {-1, -1, 2, 2}},
        {149, 149, 150, 150, {253, 253, 256, 256}},
        {75, 30, 150, 150, {127, 50, 130, 53}}, // 51.2 truncated
        {3, 3, 4, 8, {191, 95, 194, 98}},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(Edges(MiniMapDot(c.x, c.y, c.columns, c.rows)), c.rect) << c.x << ", " << c.y;
}

TEST_F(MiniMap, DotsShowUnitsSeenNowAndExploredBuildingTilesOneClearASideInSideOrder)
{
    Unit(red, FARMER, 0, 0);
    Unit(red, FARMER, 149, 149);
    Unit(red, FARMER, 10, 10);             // not seen now
    Unit(red, FARMER, 20, 20).dead = true; // dead: no dot even where seen
    BUILDING& barracks = Building(blue, BARRACKS, 40, 40);
    Unit(blue, SOLDIER, 75, 75);
    for (MAP_POINT p : {MAP_POINT{0, 0}, {149, 149}, {20, 20}, {75, 75}, {40, 40}})
        See(p.x, p.y); // a building's dots go by explored, not by what is seen now
    const TILE_RECT area = barracks.GetArea(0);
    ASSERT_GT(area.bottom, area.top);
    for (int32_t y = area.top; y <= area.bottom; ++y)
        Explore(area.left, y); // only the footprint's first column has been seen
    PLAYER nobody(2, {0, 1, 0, 1}, &terrain, nullptr);
    Unit(nobody, FARMER, 100, 100); // never seen: this side clears nothing

    std::unique_ptr<TEXTURE> screen = device.CreateTexture(64, 64, 1, USAGE::RENDERTARGET, FORMAT::A8R8G8B8);
    device.SetRenderTarget(screen.get());
    std::vector<PLAYER*> sides{&red, nullptr, &blue, &nobody};
    fog.RedrawMiniMap(terrain, sides);
    EXPECT_EQ(device.GetRenderTarget(), screen.get());

    ASSERT_EQ(device.clears.size(), 3u);
    EXPECT_TRUE(device.clears[0].rects.empty());
    EXPECT_EQ(device.clears[0].color, 0x00000000u);
    EXPECT_EQ(device.clears[1].color, 0xFFFF0000u);
    EXPECT_EQ(device.clears[1].rects,
              (std::vector<std::vector<int32_t>>{{-1, -1, 2, 2}, {253, 253, 256, 256}}));
    std::vector<std::vector<int32_t>> blueDots;
    for (int32_t y = area.top; y <= area.bottom; ++y)
        blueDots.push_back(Edges(MiniMapDot(area.left, y, 150, 150)));
    blueDots.push_back({127, 127, 130, 130});
    EXPECT_EQ(device.clears[2].color, 0xFF0000FFu);
    EXPECT_EQ(device.clears[2].rects, blueDots);
}

TEST_F(MiniMap, WithoutItsTargetTheMiniMapIsNotRedrawn)
{
    Unit(red, FARMER, 0, 0);
    See(0, 0);
    fog.m_pMiniMap.reset();
    std::vector<PLAYER*> sides{&red};
    fog.RedrawMiniMap(terrain, sides);
    EXPECT_TRUE(device.clears.empty());
    EXPECT_EQ(device.GetRenderTarget(), nullptr);
}

TEST_F(MiniMap, AClickMovesTheCameraToTheTileUnderTheCursorEveryFrameWhileHeld)
{
    for (MAP_TILE& tile : terrain.tiles)
        tile.height = 1.0f + float(tile.x + tile.y) * 0.01f; // no tile at the origin, where off-map lands
    SCRIPTED_INPUT input({INPUT_EVENT::Button(0, 0, true)});
    MOUSE mouse;
    mouse.tickCount = [&input] { return input.Now(); };
    mouse.clickDelayLength = 0;
    mouse.Init(&device, &input);
    CAMERA camera;
    camera.Init(&device);
    struct CASE
    {
        int32_t x, y;   // cursor
        MAP_POINT tile; // where the camera goes; (−1, −1): it stays
    } cases[] = {
        {611, 9, {0, 0}},       {612, 10, {0, 0}},    {701, 99, {75, 75}}, {791, 189, {149, 149}},
        {790, 188, {149, 149}}, {611, 189, {0, 149}}, {610, 9, {-1, -1}},  {611, 190, {-1, -1}},
    };
    for (const CASE& c : cases)
    {
        input.Advance(10);
        mouse.Update(terrain);
        mouse.x = c.x, mouse.y = c.y;
        const VECTOR3 before{-5, 5, 5};
        camera.target = before;
        fog.RenderMiniMap(fog.m_miniMapRect, mouse, camera, terrain);
        EXPECT_EQ(camera.target, c.tile.x < 0 ? before : terrain.TileToWorld(c.tile.x, c.tile.y))
            << c.x << ", " << c.y;
        EXPECT_TRUE(mouse.LeftDown()); // no click delay was started
    }
}

TEST(ViewOutline, SurroundsTheTargetOnTheMiniMapAndIsLeftOutWhenACornerRayMissesTheGround)
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    SCRIPTED_INPUT noInput;
    MOUSE still;
    still.Init(device.get(), &noInput);
    CAMERA camera;
    camera.Init(device.get());
    camera.distance = 50.0f, camera.fov = 0.6f;
    camera.target = {75, 0, -75}; // tile (75, 75): pixel (90, 90) of a 180 × 180 minimap
    VECTOR2 points[5];
    for (float yaw : {0.5f, 2.0f, -1.0f})
    {
        camera.yaw = yaw, camera.pitch = 1.0f;
        camera.Update(still, noInput, {}, 0.0f);
        ASSERT_TRUE(ViewOutline(camera, 150, 150, 180, 180, points)) << yaw;
        EXPECT_EQ(points[4].x, points[0].x);
        EXPECT_EQ(points[4].y, points[0].y);
        // The centre lies on the same side of all four edges: inside the outline.
        int sides = 0;
        for (int i = 0; i < 4; ++i)
        {
            const VECTOR2 a = points[i], b = points[i + 1];
            const float cross = (b.x - a.x) * (90 - a.y) - (b.y - a.y) * (90 - a.x);
            sides += cross > 0 ? 1 : -1;
        }
        EXPECT_EQ(std::abs(sides), 4) << yaw;
    }

    camera.pitch = 0.05f; // below the camera's own limit: the upper corner rays rise above the horizon
    camera.Update(still, noInput, {}, 0.0f);
    EXPECT_FALSE(ViewOutline(camera, 150, 150, 180, 180, points));
}
