// The game's whole match frame on the headless device: four sides at the unit limit of 100 (400 units,
// farmers, soldiers and magicians in turn) on a generated map, every second unit walking toward the
// middle, where the sides meet and fight. The application's Update (effects, sides, end test, fog passes,
// camera, mouse and picking, the fog grids when they change, the human side's commands, the music) and its
// Render (terrain, sides, effects, interface, minimap, cursor: the submission, the headless device draws
// nothing) are measured apart. Goal: 6 ms CPU or less for the two together. The peak resident memory of
// the process is reported beside them; goal: 300 MB or less.
#include "app/application.h"
#include "app/match_settings.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "platform/scripted/scripted_input.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sys/resource.h>

namespace
{
constexpr float frameSeconds = 1.0f / 60.0f;

// The game in a match, made once for the program from the Media beside it.
struct GAME
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    SCRIPTED_INPUT input;
    std::unique_ptr<APPLICATION> app;

    GAME()
    {
        std::error_code error;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        app = std::make_unique<APPLICATION>();
        app->Create(device.get(), &input);
        std::filesystem::current_path(previous);
        app->m_introActive = false;
        app->m_pIntroVideo.reset();
        app->m_pIntroMusic.reset();
        SRand(7);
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

GAME& Game()
{
    static GAME game;
    return game;
}

int64_t PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

void Counters(benchmark::State& state)
{
    int64_t units = 0;
    for (const auto& side : Game().app->m_match.players)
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
    Counters(state);
}
BENCHMARK(BM_GameMatchUpdate400Units)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GameMatchRender400Units(benchmark::State& state)
{
    GAME& game = Game();
    for (auto _ : state)
        game.app->Render();
    Counters(state);
}
BENCHMARK(BM_GameMatchRender400Units)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
