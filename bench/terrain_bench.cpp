// The terrain's slow searches against their literal forms, on the same generated 150 × 150 map: the
// path search (a bucketed open list that sets back only the tiles it touched, its neighbours scored eight
// at once or one at a time, against a full reset and a scanned open list), the region labels that every
// relink recomputes (one flood fill against sweeps until nothing changes, also on a winding map) and the
// light map (a ray walk over the crossed cells against every patch box and mesh); and map generation.
#include "plain.h"
#include "reference.h"

#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "terrain/ground_maps.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
struct QUERY
{
    int32_t sx, sy, gx, gy;
};

// The map of a match from seed 2024, shaped by the game's own mask picture from the Media folder beside
// this program when the build made one, else by the tests' banded mask. The label says which.
const char* mapLabel = "";

TERRAIN& Map()
{
    static TERRAIN terrain;
    static bool made = false;
    if (made) return terrain;
    made = true;
    std::error_code error;
    const std::filesystem::path media =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "Media/heightmaps/hm.jpg";
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    HEIGHTMAP mask(150, 150, 2.0f);
    if (mask.LoadFromImage(*device, media.string()) == RESULT_OK)
    {
        terrain.Init(nullptr, 150, 150);
        SRand(2024);
        terrain.GenerateWithMask(mask, 15);
        mapLabel = "game mask";
    }
    else
    {
        GenerateTestMap(terrain, 2024, 150, 150, 15);
        mapLabel = "banded test mask";
    }
    return terrain;
}

// Long queries that have an answer: start and goal in the same region, at least 80 steps apart.
const std::vector<QUERY>& LongQueries()
{
    static std::vector<QUERY> queries;
    if (queries.empty())
    {
        TERRAIN& terrain = Map();
        SRand(7);
        while (queries.size() < 64)
        {
            QUERY q{Rand() % 150, Rand() % 150, Rand() % 150, Rand() % 150};
            const MAP_TILE* a = terrain.GetTile(q.sx, q.sy);
            const MAP_TILE* b = terrain.GetTile(q.gx, q.gy);
            if (a->walkable && b->walkable && a->region == b->region &&
                TERRAIN::ManhattanDistance(q.sx, q.sy, q.gx, q.gy) >= 80)
                queries.push_back(q);
        }
    }
    return queries;
}

// A 150 × 150 plain cut by a wall on every other row, each open at alternate ends: one corridor winding
// through the whole map, so a label spread by sweeps crosses each leftward row one tile per sweep.
TERRAIN& WindingMap()
{
    static TERRAIN terrain;
    if (!terrain.tiles.empty()) return terrain;
    MakePlain(terrain, 150, 150);
    for (int32_t y = 1; y < 150; y += 2)
        for (int32_t x = 0; x < 150; ++x)
            terrain.GetTile(x, y)->walkable = x == (y % 4 == 1 ? 149 : 0);
    TILE_RECT all{0, 0, 149, 149};
    terrain.Relink(&all);
    return terrain;
}

template <class SEARCH> void RunQueries(benchmark::State& state, SEARCH search)
{
    TERRAIN& terrain = Map();
    // the search itself is measured, not the answers a match asks for again
    terrain.rememberPlainPaths = false;
    const std::vector<QUERY>& queries = LongQueries();
    size_t i = 0, points = 0;
    for (auto _ : state)
    {
        const QUERY& q = queries[i++ % queries.size()];
        std::vector<MAP_POINT> path = search(terrain, q);
        points += path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
    state.SetLabel(mapLabel);
}
} // namespace

static void FindPathReference(benchmark::State& state)
{
    RunQueries(state, [](TERRAIN& terrain, const QUERY& q)
               { return ReferenceFindPath(terrain, q.sx, q.sy, q.gx, q.gy, false, nullptr); });
}
BENCHMARK(FindPathReference)->Unit(benchmark::kMicrosecond);

static void FindPath(benchmark::State& state)
{
    RunQueries(state, [](TERRAIN& terrain, const QUERY& q)
               { return terrain.FindPath(q.sx, q.sy, q.gx, q.gy, false, nullptr); });
}
BENCHMARK(FindPath)->Unit(benchmark::kMicrosecond);

// The neighbours scored one at a time, as on a processor without the vector instructions.
static void FindPathOneAtATime(benchmark::State& state)
{
    const PATH_SCORING fastest = SetPathScoring(PATH_SCORING::ONE_AT_A_TIME);
    RunQueries(state, [](TERRAIN& terrain, const QUERY& q)
               { return terrain.FindPath(q.sx, q.sy, q.gx, q.gy, false, nullptr); });
    SetPathScoring(fastest);
}
BENCHMARK(FindPathOneAtATime)->Unit(benchmark::kMicrosecond);

static void RegionsReference(benchmark::State& state)
{
    const TERRAIN& terrain = state.range(0) ? WindingMap() : Map();
    state.SetLabel(state.range(0) ? "winding" : mapLabel);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceRegions(terrain).data());
}
BENCHMARK(RegionsReference)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void ComputeRegions(benchmark::State& state)
{
    TERRAIN& terrain = state.range(0) ? WindingMap() : Map();
    state.SetLabel(state.range(0) ? "winding" : mapLabel);
    for (auto _ : state)
    {
        terrain.ComputeRegions();
        benchmark::DoNotOptimize(terrain.tiles.data());
    }
}
BENCHMARK(ComputeRegions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void LightMapReference(benchmark::State& state)
{
    const TERRAIN& terrain = Map();
    state.SetLabel(mapLabel);
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = ReferenceShadows(terrain);
        for (int k = 0; k < 3; ++k)
            BlurLightMap(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(LightMapReference)->Unit(benchmark::kMillisecond);

static void LightMap(benchmark::State& state)
{
    const TERRAIN& terrain = Map();
    state.SetLabel(mapLabel);
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes(GROUND_MAP_SIZE * GROUND_MAP_SIZE, LIGHT_SUN);
        SHADOW_CASTER caster(terrain);
        for (int32_t c = 0; c < GROUND_MAP_SIZE; ++c)
            caster.ShadeRow(c, &bytes[c * GROUND_MAP_SIZE]);
        for (int k = 0; k < 3; ++k)
            BlurLightMap(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(LightMap)->Unit(benchmark::kMillisecond);

// The whole map build of a match (heights, objects, tiles, 225 patch meshes, alpha and light maps) with
// the tests' mask, without a device: no loading-screen frames, no picture loading, no texture uploads.
static void Generate(benchmark::State& state)
{
    uint32_t seed = 1;
    for (auto _ : state)
    {
        TERRAIN terrain;
        GenerateTestMap(terrain, seed++, 150, 150, 15);
        benchmark::DoNotOptimize(terrain.lightBytes.data());
    }
}
BENCHMARK(Generate)->Unit(benchmark::kMillisecond);
