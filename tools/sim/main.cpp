// vardek-sim: plays a match with no window on the headless device, with the game's own Media from beside
// the program, and prints one JSON object describing how it ended. The same arguments give the same
// output apart from wallSeconds.
#include "app/match.h"
#include "app/match_settings.h"
#include "app/state_hash.h"
#include "platform/clock.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "tools/sim/replay_mode.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

static const char* const USAGE_TEXT =
    "usage: vardek-sim [--seed N] [--sides 2..4] [--unit-limit 10..100] [--growth 0..3] [--seconds S]\n"
    "                  [--step MS] [--all-computer] [--help]\n"
    "       vardek-sim --replay FILE\n"
    "  Plays a match headless with the Media beside the program and prints the result as JSON.\n"
    "  --seed N        the generator's seed, 0 ... 4294967295 (default: the tick count, as the game does)\n"
    "  --sides N       number of sides (default 4)\n"
    "  --unit-limit N  each side's unit limit (default 30)\n"
    "  --growth N      growth of units with kills: 0 none, 1 slow, 2 normal, 3 fast (default 2)\n"
    "  --seconds S     game seconds to play at most (default 3600)\n"
    "  --step MS       real milliseconds a frame, 1 ... 10000 (default 16); game time runs twice as fast\n"
    "  --all-computer  side 0 is played by a computer too; the match ends when fewer than two are left\n"
    "  --replay FILE   plays a recorded match again and checks its state hashes (exit 1 if one differs)\n";

struct OPTIONS
{
    uint32_t seed = 0;
    bool haveSeed = false;
    int32_t sides = 4;
    int32_t unitLimit = 30;
    int32_t growth = 2;
    double seconds = 3600;
    int32_t step = 16; // real milliseconds a frame
    bool allComputer = false;
    bool help = false;            // print the usage on stdout and play nothing
    const char* replay = nullptr; // a recorded match to check instead
};

template <class T> static bool ParseNumber(const char* text, T& value)
{
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && stop != text;
}

static bool ParseInRange(const char* text, int32_t low, int32_t high, int32_t& value)
{
    return ParseNumber(text, value) && value >= low && value <= high;
}

static bool ParseArguments(int argc, char** argv, OPTIONS& o)
{
    std::set<std::string> given; // an option given twice is an error
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (!given.insert(arg).second) return false;
        if (arg == "--help")
        {
            o.help = true;
            continue;
        }
        if (arg == "--all-computer")
        {
            o.allComputer = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        bool ok = false;
        if (arg == "--seed")
            ok = ParseNumber(value, o.seed), o.haveSeed = true;
        else if (arg == "--sides")
            ok = ParseInRange(value, 2, 4, o.sides);
        else if (arg == "--unit-limit")
            ok = ParseInRange(value, 10, 100, o.unitLimit);
        else if (arg == "--growth")
            ok = ParseInRange(value, 0, 3, o.growth);
        else if (arg == "--seconds")
            ok = ParseNumber(value, o.seconds) && std::isfinite(o.seconds) && o.seconds >= 0;
        else if (arg == "--step")
            ok = ParseInRange(value, 1, 10000, o.step);
        else if (arg == "--replay")
            ok = *value != 0, o.replay = value;
        if (!ok) return false;
    }
    // A replay brings its own seed and settings.
    return !o.replay || given.size() == 1 + (o.help ? 1 : 0);
}

static std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

static void CountLiving(const PLAYER& side, int32_t units[3], int32_t buildings[3])
{
    auto count = [](int32_t counts[3], const MAPOBJECT& o)
    {
        if (!o.dead && o.type >= 0 && o.type < 3) ++counts[o.type];
    };
    for (const auto& object : side.objects)
    {
        count(object->isBuilding ? buildings : units, *object);
        if (object->isBuilding)
            if (const auto& inside = static_cast<const BUILDING&>(*object).builderInside)
                count(units, *inside);
    }
}

static std::string SideJson(const PLAYER& side)
{
    int32_t units[3] = {}, buildings[3] = {};
    CountLiving(side, units, buildings);
    int32_t living = units[0] + units[1] + units[2] + buildings[0] + buildings[1] + buildings[2];
    int32_t first = side.startTile.x >= 0 ? 1 : 0;
    std::string s = "{\"colour\": [";
    s += Number(side.colour.r) + ", " + Number(side.colour.g) + ", " + Number(side.colour.b) + ", " +
         Number(side.colour.a) + "]";
    s += ", \"startTile\": ";
    s += side.startTile.x >= 0
             ? "[" + std::to_string(side.startTile.x) + ", " + std::to_string(side.startTile.y) + "]"
             : std::string("null");
    s += ", \"alive\": ";
    s += side.IsAlive() ? "true" : "false";
    s += ", \"resources\": " + Number(side.resources);
    s += ", \"units\": {\"Farmer\": " + std::to_string(units[0]) +
         ", \"Soldier\": " + std::to_string(units[1]) + ", \"Magician\": " + std::to_string(units[2]) + "}";
    s += ", \"buildings\": {\"Townhall\": " + std::to_string(buildings[0]) +
         ", \"Barracks\": " + std::to_string(buildings[1]) + ", \"Tower\": " + std::to_string(buildings[2]) +
         "}";
    s += ", \"unitsTrained\": " + std::to_string(side.unitsAdded - first);
    s += ", \"kills\": " + std::to_string(side.kills);
    s += ", \"losses\": " + std::to_string(side.unitsAdded + side.buildingsAdded - living) + "}";
    return s;
}

int main(int argc, char** argv)
{
    OPTIONS options;
    if (!ParseArguments(argc, argv, options))
    {
        std::fputs(USAGE_TEXT, stderr);
        return 2;
    }
    if (options.help)
    {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (!options.haveSeed) options.seed = TickCount();
    // Named from where the runner was started, before it moves beside its Media.
    const std::string replayPath = options.replay ? std::filesystem::absolute(options.replay).string() : "";

    // The game reads Media from its working directory; the runner's is the folder it was built into.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(self.parent_path(), error);
    if (error || !std::filesystem::is_directory("Media"))
    {
        std::fprintf(stderr, "vardek-sim: no Media folder beside the program\n");
        return 1;
    }

    if (options.replay) return CheckReplayFile(replayPath.c_str());

    playerCountSetting = options.sides;
    unitLimitSetting = options.unitLimit;
    unitGrowthSetting = options.growth;

    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    MATCH_RESOURCES resources(*device);
    MATCH match(device.get());
    SRand(options.seed);
    auto wallStart = std::chrono::steady_clock::now();
    match.New(options.sides, options.allComputer);

    const float elapsed = float(options.step) * 0.001f;
    const bool progress = isatty(STDERR_FILENO);
    auto lastProgress = wallStart;
    int64_t frames = 0;
    bool over = false;
    while (!over && match.gameTime < options.seconds)
    {
        over = match.Update(elapsed);
        ++frames;
        if (progress && (frames & 1023) == 0)
            if (auto now = std::chrono::steady_clock::now();
                now - lastProgress > std::chrono::milliseconds(500))
            {
                lastProgress = now;
                int32_t alive = 0;
                for (const auto& p : match.players)
                    alive += p->IsAlive() ? 1 : 0;
                std::fprintf(stderr, "\rgame %7.0f s  frame %9lld  sides alive %d ", match.gameTime,
                             static_cast<long long>(frames), alive);
            }
    }
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (progress) std::fputs("\n", stderr);

    int32_t winner = -1, alive = 0;
    for (const auto& p : match.players)
        if (p->IsAlive()) ++alive, winner = p->team;
    std::string out = "{\"seed\": " + std::to_string(options.seed);
    out += ", \"settings\": {\"sides\": " + std::to_string(options.sides) +
           ", \"unitLimit\": " + std::to_string(options.unitLimit) +
           ", \"growth\": " + std::to_string(options.growth) + ", \"seconds\": " + Number(options.seconds) +
           ", \"step\": " + std::to_string(options.step) +
           ", \"allComputer\": " + (options.allComputer ? "true" : "false") + "}";
    out += ", \"gameSeconds\": " + Number(match.gameTime);
    out += ", \"wallSeconds\": " + Number(wallSeconds);
    out += ", \"frames\": " + std::to_string(frames);
    out += ", \"winner\": " + (alive == 1 ? std::to_string(winner) : std::string("null"));
    out += ", \"sides\": [";
    for (size_t i = 0; i < match.players.size(); ++i)
        out += (i ? ", " : "") + SideJson(*match.players[i]);
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StateHash(match)));
    out += std::string("], \"stateHash\": \"") + hash + "\"}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
