// Whole matches as vardek-sim plays them: four computer sides on the headless device, 16 ms real frames
// (32 ms of game time), 30 minutes of game time from the start of the match, at unit limits 30 and 100.
// The counter game_s_per_wall_s is the speed against real time; goals: 1000 or more at unit limit 30,
// 200 or more at 100. peak_rss_MB is the whole benchmark program's peak resident size so far (vardek-sim
// alone at unit limit 100: goal 150 MB or less).
//
// A replay of such a match (30 game minutes at unit limit 30, frames of 16 or 17 ms) checked as vardek-sim
// --replay checks it: game_s_per_wall_s of the check (goal: within a tenth of the match's own speed at
// unit limit 30 above, the hashes costing next to nothing), and the file's size, replay_kB_per_game_min.
// Loading a save of an hour's match of four sides (read, played again, every hash checked): the time
// per iteration (goal: 3 s or less) and the game seconds the match lasted, game_s.
//
// Single matches as `vardek-sim --all-computer --seed N --unit-limit L` plays them (an hour of game time,
// or until one side is left): the seeds where crowds once stood blocked (6 and 9 at unit limit 100, goal
// 500 or more game_s_per_wall_s, and the median seed of 1 to 10 at 2,000) and the one where units' sight
// had grown widest (3 at unit limit 30, goal 1,500). The label is the match's final state hash, the one
// vardek-sim prints, so a faster build shows it still plays the same match.
#include "app/match.h"
#include "app/match_settings.h"
#include "app/replay.h"
#include "app/saved_game.h"
#include "app/state_hash.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace
{
constexpr double matchSeconds = 1800; // game seconds a match is played for

// The device and the program-wide resources, from the Media beside the program.
struct MATCH_STAGE
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    std::unique_ptr<MATCH_RESOURCES> resources;

    MATCH_STAGE()
    {
        std::error_code error;
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
        resources = std::make_unique<MATCH_RESOURCES>(*device);
        std::filesystem::current_path(previous);
    }
};

MATCH_STAGE& Stage()
{
    static MATCH_STAGE stage;
    return stage;
}

void BM_AllComputerMatch(benchmark::State& state)
{
    MATCH_STAGE& stage = Stage();
    unitLimitSetting = int32_t(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    uint32_t seed = 1;
    for (auto _ : state)
    {
        MATCH match(stage.device.get());
        SRand(seed++);
        match.New(4, true);
        auto start = std::chrono::steady_clock::now();
        bool over = false;
        while (!over && match.gameTime < matchSeconds)
            over = match.Update(0.016f);
        // Only the play is timed, not the map generation or the teardown.
        double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(played);
        wallSeconds += played;
        gameSeconds += match.gameTime;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    unitLimitSetting = 30;
}
BENCHMARK(BM_AllComputerMatch)->Arg(30)->Arg(100)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_SeedHour(benchmark::State& state)
{
    MATCH_STAGE& stage = Stage();
    // The map's mask picture is read from Media under the working folder: vardek-sim's, beside the program.
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
    unitLimitSetting = int32_t(state.range(0));
    const auto seed = uint32_t(state.range(1));
    double gameSeconds = 0, wallSeconds = 0;
    uint64_t hash = 0;
    for (auto _ : state)
    {
        MATCH match(stage.device.get());
        SRand(seed);
        match.New(4, true);
        auto start = std::chrono::steady_clock::now();
        bool over = false;
        while (!over && match.gameTime < 3600)
            over = match.Update(0.016f);
        double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(played);
        wallSeconds += played;
        gameSeconds += match.gameTime;
        hash = StateHash(match);
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    char label[32];
    std::snprintf(label, sizeof label, "%016llx", static_cast<unsigned long long>(hash));
    state.SetLabel(label);
    unitLimitSetting = 30;
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_SeedHour)
    ->ArgNames({"limit", "seed"})
    ->Args({100, 6})
    ->Args({100, 9})
    ->Args({30, 3})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Plays match for up to seconds of game time in frames of 16 and 17 ms, each recorded, the last too.
void RecordFrames(MATCH& match, REPLAY_WRITER& writer, double seconds)
{
    std::string error;
    bool over = false;
    for (uint32_t frame = 0; !over && match.gameTime < seconds; ++frame)
    {
        const float elapsed = frame % 3 ? 0.016f : 0.017f;
        over = match.Update(elapsed);
        writer.Frame(elapsed, match, error);
    }
}

void BM_ReplayCheck(benchmark::State& state)
{
    MATCH_STAGE& stage = Stage();
    const std::string path = (std::filesystem::temp_directory_path() / "vardek-bench.replay").string();
    const MATCH_SETUP setup{4, 30, 2, true};
    {
        MATCH match(stage.device.get());
        SRand(11);
        match.New(setup);
        REPLAY_WRITER writer;
        std::string error;
        if (!writer.Open(path, HeaderOf(match, 11, setup), error)) state.SkipWithError(error.c_str());
        RecordFrames(match, writer, matchSeconds);
        writer.Close(match, error);
    }
    REPLAY replay;
    std::string error;
    if (!ReadReplay(path, replay, error)) state.SkipWithError(error.c_str());
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state)
    {
        MATCH match(stage.device.get());
        auto start = std::chrono::steady_clock::now();
        const REPLAY_CHECK check = CheckReplay(replay, match);
        double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (check.differs) state.SkipWithError("the replay did not play to its hashes");
        state.SetIterationTime(played);
        wallSeconds += played;
        gameSeconds += check.gameSeconds;
    }
    const double minutes = replay.hashes.empty() ? 1 : replay.hashes.back().gameTime / 60;
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["replay_kB_per_game_min"] = double(std::filesystem::file_size(path)) / 1024.0 / minutes;
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReplayCheck)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LoadHourSave(benchmark::State& state)
{
    MATCH_STAGE& stage = Stage();
    const auto folder = std::filesystem::temp_directory_path();
    const std::string replayPath = (folder / "vardek-bench-hour.replay").string();
    const std::string savePath = (folder / "vardek-bench-hour.save").string();
    // At unit limit 30 every seed tried ends inside the hour; at 60 seed 1 still has four sides at 3600 s.
    const MATCH_SETUP setup{4, 60, 2, true};
    std::string error;
    {
        MATCH match(stage.device.get());
        SRand(1);
        match.New(setup);
        REPLAY_WRITER writer;
        if (!writer.Open(replayPath, HeaderOf(match, 1, setup), error)) state.SkipWithError(error.c_str());
        RecordFrames(match, writer, 3600);
        if (!WriteSavedGame(savePath, writer.Snapshot(match), {}, error)) state.SkipWithError(error.c_str());
    }
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        SAVED_GAME saved;
        MATCH match(stage.device.get());
        if (!ReadSavedGame(savePath, saved, error)) state.SkipWithError(error.c_str());
        const REPLAY_CHECK check = CheckReplay(saved.replay, match);
        if (check.differs) state.SkipWithError("the save did not play to its hashes");
        state.counters["game_s"] = check.gameSeconds;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(replayPath);
    std::filesystem::remove(savePath);
}
BENCHMARK(BM_LoadHourSave)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
