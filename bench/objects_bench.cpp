// A match frame of the map objects on the headless device: four sides of 100 units each (farmers,
// soldiers and magicians in turn) on a generated 150 × 150 map with the real unit meshes, half of every
// side walking long paths, and two sides facing each other so that some fight (blows, fireballs, heals).
// One iteration is one 60 Hz frame: the effect list on real time, every side's Update on game time, and
// one decision turn per side, as a side gives them when frames are short. Goal: 1.5 ms or less a frame.
#include "effects/effect.h"
#include "mesh/skinned_mesh.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "players/player.h"
#include "terrain/terrain.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
constexpr float frameSeconds = 1.0f / 60.0f;

// The map, the meshes and the device, made once for the whole program from the Media beside it.
struct WORLD
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    TERRAIN terrain;

    WORLD()
    {
        std::error_code error;
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
        LoadTerrainMeshes(device.get());
        LoadUnitMeshes(device.get());
        LoadBuildingMeshes(device.get());
        SRand(2024);
        terrain.Init(device.get(), 150, 150);
        std::filesystem::current_path(previous);
    }
    bool Free(int32_t x, int32_t y)
    {
        const MAP_TILE* tile = terrain.GetTile(x, y);
        return tile && tile->walkable && !tile->occupant;
    }
    // A free walkable tile in the region of (x, y), searched outward from it.
    MAP_POINT FreeNear(int32_t x, int32_t y, int32_t region)
    {
        for (int32_t r = 0; r < 60; ++r)
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx)
                    if (Free(x + dx, y + dy) && terrain.GetTile(x + dx, y + dy)->region == region)
                        return {x + dx, y + dy};
        return {-1, -1};
    }
};

WORLD& World()
{
    static WORLD world;
    return world;
}

// Four sides in one match; the walkers are given a new far goal whenever they come to a stop.
struct MATCH
{
    std::vector<std::unique_ptr<PLAYER>> sides;
    std::vector<OBJECT_REF> walkers;
    size_t turn = 0;

    MATCH()
    {
        WORLD& world = World();
        SRand(99);
        // Sides 0 and 1 a few tiles apart in the middle; 2 and 3 far off in corners.
        const MAP_POINT centres[4] = {{66, 75}, {84, 75}, {30, 30}, {120, 120}};
        const MAP_TILE* middle = world.terrain.GetTile(75, 75);
        MAP_POINT anchor = world.FreeNear(75, 75, middle->region);
        int32_t region = world.terrain.GetTile(anchor.x, anchor.y)->region;
        for (int32_t team = 0; team < 4; ++team)
        {
            sides.push_back(
                std::make_unique<PLAYER>(team, COLOR_VALUE{1, 1, 1, 1}, &world.terrain, world.device.get()));
            PLAYER& side = *sides.back();
            for (int32_t i = 0; i < 100; ++i)
            {
                MAP_POINT t =
                    world.FreeNear(centres[team].x + i % 10 - 5, centres[team].y + i / 10 - 5, region);
                auto& unit = static_cast<UNIT&>(*side.AddObject(i % 3, t.x, t.y, false, false));
                if (i % 2 == 0) walkers.push_back(unit.Ref());
            }
        }
        for (const OBJECT_REF& walker : walkers)
            SendOff(walker);
    }
    ~MATCH() { ClearEffects(effectList); }

    void SendOff(const OBJECT_REF& walker)
    {
        auto unit = std::static_pointer_cast<UNIT>(walker.lock());
        if (!unit || unit->dead || unit->moving || unit->state != UNIT::Idle) return;
        MAP_POINT goal = World().FreeNear(Rand() % 130 + 10, Rand() % 130 + 10,
                                          World().terrain.GetTile(unit->tile.x, unit->tile.y)->region);
        if (goal.x >= 0) unit->MoveTo(goal.x, goal.y, false, true, UNIT::Moving);
    }

    void Frame()
    {
        UpdateEffects(effectList, frameSeconds);
        for (auto& side : sides)
        {
            side->Update(2 * frameSeconds);
            if (side->objects.empty()) continue;
            MAPOBJECT& next = *side->objects[turn % side->objects.size()];
            if (!next.isBuilding) static_cast<UNIT&>(next).Think(false);
        }
        ++turn;
    }
};

void BM_MapObjectsFrame400Units(benchmark::State& state)
{
    World();
    MATCH match;
    int64_t fighting = 0, walking = 0, effects = 0;
    for (auto _ : state)
    {
        match.Frame();
        state.PauseTiming();
        for (const OBJECT_REF& walker : match.walkers)
            match.SendOff(walker);
        for (auto& side : match.sides)
            for (auto& object : side->objects)
            {
                auto& unit = static_cast<UNIT&>(*object);
                fighting += unit.state == UNIT::Attacking || unit.state == UNIT::Chasing;
                walking += unit.moving;
            }
        effects += int64_t(effectList.size());
        state.ResumeTiming();
    }
    state.counters["fighting"] = benchmark::Counter(double(fighting) / double(state.iterations()));
    state.counters["walking"] = benchmark::Counter(double(walking) / double(state.iterations()));
    state.counters["effects"] = benchmark::Counter(double(effects) / double(state.iterations()));
}
// 1,800 frames: half a minute of real time, a minute of game time, while the fight goes on.
BENCHMARK(BM_MapObjectsFrame400Units)->Iterations(1800)->Unit(benchmark::kMillisecond);
} // namespace
