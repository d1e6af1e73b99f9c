// vardek-sim: plays a match with no window on the headless device, with the game's own Media from its
// data folder (platform/data_folder.h), and prints one JSON object describing how it ended. The same
// arguments give the same output apart from wallSeconds.
#include "app/match.h"
#include "app/match_settings.h"
#include "app/state_hash.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/file_input.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "terrain/path_scoring.h"
#include "tools/sim/net_mode.h"
#include "tools/sim/replay_mode.h"
#include "tools/sim/standstill.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

static const char* const USAGE_TEXT =
    "usage: vardek-sim [--seed N] [--sides 2..4] [--unit-limit 10..100] [--growth 0..3] [--seconds S]\n"
    "                  [--step MS] [--difficulty D[,D...]] [--all-computer] [--scoring one|eight]\n"
    "                  [--standstill] [--help]\n"
    "       vardek-sim --replay FILE\n"
    "       vardek-sim --version\n"
    "       vardek-sim --host [--port P] [--port-file F] [--people N] [--pace X] [--record F] [--silence S]\n"
    "                  [settings as above]\n"
    "       vardek-sim --join HOST:PORT [--name N] [--record F] [--silence S] [--lie]\n"
    "  Plays a match headless with the game's Media and prints the result as JSON. The Media is the one in\n"
    "  $VARDEK_DATA when it is set, else the one beside the program, else the install's.\n"
    "  --seed N        the generator's seed, 0 ... 4294967295 (default: the tick count, as the game does)\n"
    "  --sides N       number of sides (default 4)\n"
    "  --unit-limit N  each side's unit limit (default 30)\n"
    "  --growth N      growth of units with kills: 0 none, 1 slow, 2 normal, 3 fast (default 2)\n"
    "  --seconds S     game seconds to play at most (default 3600)\n"
    "  --step MS       real milliseconds a frame, 1 ... 10000 (default 16); game time runs twice as fast\n"
    "  --difficulty D  how the computer sides play: easy, normal or hard (default normal); a list such as\n"
    "                  normal,hard gives sides 0, 1, 2, 3 its entries in turn\n"
    "  --all-computer  side 0 is played by a computer too; the match ends when fewer than two are left\n"
    "  --scoring S     how the path search scores a tile's neighbours: one at a time, or all eight at once\n"
    "                  where the processor can (default: the fastest it can, as the game does)\n"
    "  --standstill    also report the longest time a unit stood on one tile with somewhere to go\n"
    "  --replay FILE   plays a recorded match again and checks its state hashes (exit 1 if one differs)\n"
    "  --host          hosts a networked match on 127.0.0.1, its side's orders scripted, and prints its end\n"
    "  --port P        the port to host on (default: one the system picks)\n"
    "  --port-file F   writes the port hosted on into F once listening\n"
    "  --people N      starts once N games are in, the host counted (default 1)\n"
    "  --pace X        runs the hosted game X times real time; 0 as fast as it goes (default 1)\n"
    "  --join H:P      joins the match hosted at H:P, its side's orders scripted, and prints its end\n"
    "  --name N        the name the joined game plays under\n"
    "  --record F      records the networked game's replay into F\n"
    "  --silence S     seconds a silent peer is given before it counts as gone (default 10)\n"
    "  --lie           the joined game gives every fifth order for another side\n";

static const char* const DIFFICULTY_WORDS[3] = {"easy", "normal", "hard"};

struct OPTIONS
{
    uint32_t seed = 0;
    bool haveSeed = false;
    int32_t sides = 4;
    int32_t unitLimit = 30;
    int32_t growth = 2;
    double seconds = 3600;
    int32_t step = 16;                         // real milliseconds a frame
    std::vector<int32_t> difficulties{NORMAL}; // side i plays at entry i modulo the count
    bool allComputer = false;
    PATH_SCORING scoring = FastestPathScoring();
    bool standstill = false;
    bool help = false;            // print the usage on stdout and play nothing
    bool version = false;         // print the version and play nothing
    const char* replay = nullptr; // a recorded match to check instead
    NET_OPTIONS net;              // a networked game instead, with --host or --join
};

// "hard" or "normal,hard,easy": at least one word, each easy, normal or hard.
static bool ParseDifficulties(const std::string& text, std::vector<int32_t>& difficulties)
{
    difficulties.clear();
    for (size_t start = 0;;)
    {
        const size_t comma = text.find(',', start);
        const std::string word =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto* found = std::find(std::begin(DIFFICULTY_WORDS), std::end(DIFFICULTY_WORDS), word);
        if (found == std::end(DIFFICULTY_WORDS)) return false;
        difficulties.push_back(int32_t(found - std::begin(DIFFICULTY_WORDS)));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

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

// Reads the arguments into o; the empty text when they are good, else what is wrong with the first bad one.
static std::string ParseArguments(int argc, char** argv, OPTIONS& o)
{
    std::set<std::string> given; // an option given twice is an error
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const std::string shown = "'" + PrintableText(arg, 100) + "'";
        if (!given.insert(arg).second) return shown + " is given twice";
        if (arg == "--help" || arg == "--version")
        {
            (arg == "--help" ? o.help : o.version) = true;
            continue;
        }
        if (arg == "--all-computer" || arg == "--standstill" || arg == "--host" || arg == "--lie")
        {
            (arg == "--all-computer" ? o.allComputer
             : arg == "--standstill" ? o.standstill
             : arg == "--host"       ? o.net.host
                                     : o.net.lies) = true;
            continue;
        }
        static const std::set<std::string> valued = {
            "--seed",       "--sides",   "--unit-limit", "--growth",  "--seconds", "--step",
            "--difficulty", "--scoring", "--replay",     "--join",    "--port",    "--port-file",
            "--people",     "--pace",    "--record",     "--silence", "--name"};
        if (!valued.count(arg)) return "unknown argument " + shown;
        if (i + 1 >= argc) return shown + " needs a value";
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
        else if (arg == "--difficulty")
            ok = ParseDifficulties(value, o.difficulties);
        else if (arg == "--scoring")
        {
            ok = std::strcmp(value, "one") == 0 || std::strcmp(value, "eight") == 0;
            o.scoring = value[0] == 'o' ? PATH_SCORING::ONE_AT_A_TIME : PATH_SCORING::EIGHT_AT_ONCE;
        }
        else if (arg == "--replay")
            ok = *value != 0, o.replay = value;
        else if (arg == "--join")
            ok = std::strchr(value, ':') != nullptr, o.net.join = value;
        else if (arg == "--port")
        {
            int32_t port = 0;
            ok = ParseInRange(value, 0, 65535, port), o.net.port = uint16_t(port);
        }
        else if (arg == "--port-file" || arg == "--record" || arg == "--name")
            ok = *value != 0, (arg == "--port-file" ? o.net.portFile
                               : arg == "--record"  ? o.net.record
                                                    : o.net.name) = value;
        else if (arg == "--people")
            ok = ParseInRange(value, 1, 4, o.net.people);
        else if (arg == "--pace")
            ok = ParseNumber(value, o.net.pace) && std::isfinite(o.net.pace) && o.net.pace >= 0;
        else if (arg == "--silence")
        {
            int32_t silence = 0;
            ok = ParseInRange(value, 1, 600, silence), o.net.silenceMs = uint32_t(silence) * 1000;
        }
        if (!ok) return "bad value '" + PrintableText(value, 100) + "' for " + shown;
    }
    // A replay brings its own seed and settings.
    if (o.replay && given.size() != 1u + o.help + o.version) return "'--replay' takes no other option";
    if (o.net.host && !o.net.join.empty()) return "'--host' and '--join' go apart";
    if (o.net.host && o.net.people > o.sides) return "'--people' is more than '--sides'";
    return "";
}

static std::string DifficultyText(const std::vector<int32_t>& difficulties)
{
    std::string text;
    for (int32_t d : difficulties)
        text += (text.empty() ? "" : ",") + std::string(DIFFICULTY_WORDS[d]);
    return text;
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

// The game times the side first lost hit points and was found out; −1 for what has not happened.
struct SIDE_TIMES
{
    double firstHit = -1, out = -1;
};

static void Observe(const PLAYER& side, double now, SIDE_TIMES& times)
{
    if (times.firstHit < 0)
        for (const auto& object : side.objects)
            if (object->dead || object->hitPoints < object->maxHitPoints)
            {
                times.firstHit = now;
                break;
            }
    if (times.out < 0 && !side.IsAlive()) times.out = now;
}

static std::string Seconds(double time)
{
    return time >= 0 ? Number(time) : std::string("null");
}

static std::string SideJson(const PLAYER& side, const AI_CONTROLLER* ai, const SIDE_TIMES& times)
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
    s += ", \"losses\": " + std::to_string(side.unitsAdded + side.buildingsAdded - living);
    s += ", \"firstAttack\": " + Seconds(ai ? ai->firstAttackAt : -1);
    s += ", \"firstHit\": " + Seconds(times.firstHit);
    s += ", \"out\": " + Seconds(times.out) + "}";
    return s;
}

int main(int argc, char** argv)
{
    OPTIONS options;
    if (const std::string fault = ParseArguments(argc, argv, options); !fault.empty())
    {
        std::fprintf(stderr, "vardek-sim: %s\n%s", fault.c_str(), USAGE_TEXT);
        return 2;
    }
    if (options.help)
    {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (options.version)
    {
        std::puts("vardek-sim " VARDEK_VERSION);
        return 0;
    }
    if (!options.haveSeed) options.seed = TickCount();
    // Named from where the runner was started, before it moves beside its Media.
    const std::string replayPath = options.replay ? std::filesystem::absolute(options.replay).string() : "";
    for (std::string* path : {&options.net.record, &options.net.portFile})
        if (!path->empty()) *path = std::filesystem::absolute(*path).string();

    // The game reads "Media/..." from its working folder; the runner's is the data folder, found as the
    // game finds it. The trace log is never opened: the runner leaves no file behind, neither where it was
    // started nor beside its Media, where it would replace the game's own.
    const DATA_FOLDER data = FindDataFolder();
    std::error_code error;
    if (!data.path.empty()) std::filesystem::current_path(data.path, error);
    if (data.path.empty() || error)
    {
        std::fprintf(stderr, "vardek-sim: no Media folder %s\n",
                     error ? ("in " + data.path + ": " + error.message()).c_str() : data.fault.c_str());
        return 1;
    }

    if (options.replay) return CheckReplayFile(replayPath.c_str());

    playerCountSetting = options.sides;
    unitLimitSetting = options.unitLimit;
    unitGrowthSetting = options.growth;
    difficultySetting = options.difficulties[0];
    const PATH_SCORING scoring = SetPathScoring(options.scoring);
    if (options.net.host || !options.net.join.empty())
        return RunNetworked(options.net, options.seed, options.seconds, options.step);

    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    MATCH_RESOURCES resources(*device);
    MATCH match(device.get());
    SRand(options.seed);
    auto wallStart = std::chrono::steady_clock::now();
    match.New(options.sides, options.allComputer);
    // Sides of mixed difficulty, which the game's one setting cannot give.
    std::vector<int32_t> difficulties;
    for (size_t i = 0; i < match.players.size(); ++i)
        difficulties.push_back(options.difficulties[i % options.difficulties.size()]);
    match.SetDifficulties(difficulties);

    const float elapsed = float(options.step) * 0.001f;
    const bool progress = isatty(STDERR_FILENO);
    auto lastProgress = wallStart;
    int64_t frames = 0;
    STANDSTILL_WATCH standstill;
    bool over = false;
    std::vector<SIDE_TIMES> times(match.players.size());
    while (!over && match.gameTime < options.seconds)
    {
        over = match.Update(elapsed);
        ++frames;
        for (size_t i = 0; i < times.size(); ++i)
            Observe(*match.players[i], match.gameTime, times[i]);
        if (options.standstill) standstill.Watch(match, double(elapsed * GAME_SPEED));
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
           ", \"step\": " + std::to_string(options.step) + ", \"difficulty\": \"" +
           DifficultyText(options.difficulties) + "\"" +
           ", \"allComputer\": " + (options.allComputer ? "true" : "false") +
           ", \"scoring\": " + (scoring == PATH_SCORING::ONE_AT_A_TIME ? "\"one\"" : "\"eight\"") + "}";
    out += ", \"gameSeconds\": " + Number(match.gameTime);
    out += ", \"wallSeconds\": " + Number(wallSeconds);
    out += ", \"frames\": " + std::to_string(frames);
    out += ", \"winner\": " + (alive == 1 ? std::to_string(winner) : std::string("null"));
    out += ", \"sides\": [";
    for (size_t i = 0; i < match.players.size(); ++i)
        out += (i ? ", " : "") + SideJson(*match.players[i], match.controllers[i].get(), times[i]);
    out += "]";
    if (options.standstill) out += ", \"longestStandstill\": " + standstill.Json();
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StateHash(match)));
    out += std::string(", \"stateHash\": \"") + hash + "\"}\n";
    // A full disk or a closed pipe must not pass for a match played: the result is the program's work.
    std::fputs(out.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
    {
        std::fprintf(stderr, "vardek-sim: cannot write the result: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
