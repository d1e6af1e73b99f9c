// The game's whole match frame: four sides at the unit limit of 100 (400 units, farmers, soldiers and
// magicians in turn) on a generated map, every second unit walking toward the middle, where the sides meet
// and fight. On the headless device the application's Update (effects, sides, end test, fog passes,
// camera, mouse and picking, the fog grids when they change, the human side's commands, the music) and its
// Render (terrain, sides, effects, interface, minimap, cursor: the submission, the headless device draws
// nothing) are measured apart. Goal: 6 ms CPU or less for the two together. The peak resident memory of
// the process is reported beside them; goal: 300 MB or less. On the GL device (needs a display) the whole
// frame, Update, Render and Present, is measured as frames per second (fps, of the wall time) and the
// benchmark thread's CPU time; under llvmpipe the rasterising is the processor's work too, in that thread
// unless LP_NUM_THREADS gives it helpers.
#include "app/application.h"
#include "app/match_settings.h"
#include "gl_bench_device.h"
#include "platform/headless/headless_device.h"
#include "platform/scripted/scripted_input.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sys/resource.h>

namespace
{
constexpr float frameSeconds = 1.0f / 60.0f;

// The game in a match on a device, from the Media beside the program.
struct GAME
{
    DEVICE* device; // not owned
    SCRIPTED_INPUT input;
    std::unique_ptr<APPLICATION> app;

    explicit GAME(DEVICE* device_) : device(device_)
    {
        std::error_code error;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        app = std::make_unique<APPLICATION>();
        app->Create(device, &input);
        std::filesystem::current_path(previous);
        app->m_introActive = false;
        app->m_pIntroVideo.reset();
        app->m_pIntroMusic.reset();
        app->m_nextSeed = 7; // the same map in every run, so that two runs compare
        playerCountSetting = 4;
        unitLimitSetting = 100;
        app->NewMatch();
        Populate();
    }
    ~GAME() { app->Cleanup(); }

    // Each side to its unit limit around its start, every second unit sent to the middle of the map.
    void Populate()
    {
        TERRAIN& terrain = app->m_match.terrain;
        for (const auto& side : app->m_match.players)
        {
            int32_t units = int32_t(side->objects.size());
            for (int32_t r = 1; r < 40 && units < side->unitLimit; ++r)
                for (int32_t dy = -r; dy <= r && units < side->unitLimit; ++dy)
                    for (int32_t dx = -r; dx <= r && units < side->unitLimit; ++dx)
                    {
                        const int32_t x = side->homeTile.x + dx, y = side->homeTile.y + dy;
                        const MAP_TILE* tile = terrain.GetTile(x, y);
                        if (!tile || !tile->walkable || tile->occupant) continue;
                        auto& unit = static_cast<UNIT&>(*side->AddObject(units % 3, x, y, false, false));
                        if (units++ % 2 == 0) unit.MoveTo(75 + dx, 75 + dy, false, true, UNIT::Moving);
                    }
        }
    }
};

DEVICE* HeadlessDevice()
{
    static std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    return device.get();
}

// One game at a time, kept from benchmark to benchmark on the same device: the unit and building meshes
// are program-wide, so a game on another device is ended before the next is made.
GAME& Game(DEVICE* device = HeadlessDevice())
{
    static std::unique_ptr<GAME> game;
    if (!game || game->device != device)
    {
        game.reset();
        game = std::make_unique<GAME>(device);
    }
    return *game;
}

int64_t PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

void Counters(benchmark::State& state, GAME& game)
{
    int64_t units = 0;
    for (const auto& side : game.app->m_match.players)
        units += int64_t(side->objects.size());
    state.counters["units"] = double(units);
    state.counters["peak_rss_MB"] = double(PeakResidentMegabytes());
}

void BM_GameMatchUpdate400Units(benchmark::State& state)
{
    GAME& game = Game();
    for (auto _ : state)
    {
        game.input.Advance(16);
        game.app->Update(frameSeconds);
    }
    if (game.app->m_resultActive || game.app->m_menuActive) state.SkipWithError("the match ended");
    Counters(state, game);
}
BENCHMARK(BM_GameMatchUpdate400Units)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GameMatchRender400Units(benchmark::State& state)
{
    GAME& game = Game();
    for (auto _ : state)
        game.app->Render();
    Counters(state, game);
}
BENCHMARK(BM_GameMatchRender400Units)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_GameMatchFrameGl400Units(benchmark::State& state)
{
    DEVICE* device = BenchGlDevice(state);
    if (!device) return;
    GAME& game = Game(device);
    for (auto _ : state)
    {
        game.input.Advance(16);
        game.app->Update(frameSeconds);
        game.app->Render();
    }
    if (game.app->m_resultActive || game.app->m_menuActive) state.SkipWithError("the match ended");
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    Counters(state, game);
}
BENCHMARK(BM_GameMatchFrameGl400Units)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
} // namespace
