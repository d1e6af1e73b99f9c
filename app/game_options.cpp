/*
 * Turns the command line into a GAME_OPTIONS and later copies its match settings into the globals.
 * ParseGameOptions first walks the arguments, checking each value by itself, and then checks which
 * options may stand together. The first problem found ends the parse with its message, and options
 * may then be partly filled, so use them only after an empty result.
 */
#include "app/game_options.h"

#include "app/match_settings.h"
#include "platform/file_input.h"

#include <charconv>
#include <cstring>
#include <set>
#include <string>

namespace
{
// from_chars skips no leading space and takes no plus sign, and an out-of-range number sets error.
// Comparing stop with end refuses trailing characters, so "12x" fails although 12 was read.
template <class T> bool ParseNumber(const char* text, T& value)
{
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && stop != text;
}

// Steps count from low, not from zero. For 10 to 100 by 10, the value 25 gives (25 - 10) % 10 = 5
// and is refused. A refused value leaves setting unchanged.
bool ParseSetting(const char* text, int32_t low, int32_t high, int32_t step, std::optional<int32_t>& setting)
{
    int32_t value = 0;
    if (!ParseNumber(text, value) || value < low || value > high || (value - low) % step != 0) return false;
    setting = value;
    return true;
}
} // namespace

std::string ParseGameOptions(int argc, const char* const* argv, GAME_OPTIONS& options)
{
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const std::string shown = "'" + PrintableText(arg, 100) + "'";
        if (!given.insert(arg).second) return shown + " is given twice";
        if (arg == "--help" || arg == "--version")
        {
            (arg == "--help" ? options.help : options.version) = true;
            // The loop goes on, so a bad argument after --help still returns its error.
            continue;
        }
        if (arg == "--match" || arg == "--host")
        {
            (arg == "--match" ? options.straightIn : options.host) = true;
            continue;
        }
        static const std::set<std::string> valued = {"--seed",   "--sides", "--unit-limit", "--growth",
                                                     "--replay", "--port",  "--join",       "--name"};
        if (!valued.count(arg)) return "unknown argument " + shown;
        if (i + 1 >= argc) return shown + " needs a value";
        // The next argument is the value whatever it looks like: "--name --host" gives the name
        // "--host". Values skip the duplicate check because i moves past them.
        const char* value = argv[++i];
        bool ok = false;
        if (arg == "--seed")
        {
            uint32_t seed = 0;
            ok = ParseNumber(value, seed);
            options.seed = seed;
        }
        else if (arg == "--sides")
            ok = ParseSetting(value, 2, 4, 1, options.sides);
        else if (arg == "--unit-limit")
            ok = ParseSetting(value, 10, 100, 10, options.unitLimit);
        else if (arg == "--growth")
            ok = ParseSetting(value, 0, 3, 1, options.growth);
        else if (arg == "--replay")
            ok = *value != 0, options.replay = value;
        else if (arg == "--port")
            ok = ParseSetting(value, 1, 65535, 1, options.port);
        else if (arg == "--join")
            ok = *value != 0, options.join = value;
        else if (arg == "--name")
            ok = *value != 0 && std::strlen(value) <= 24, options.name = value;
        if (!ok) return "bad value '" + PrintableText(value, 100) + "' for " + shown;
    }
    // A replay brings its own seed and settings.
    if (!options.replay.empty() && given.size() != 1u + options.help + options.version)
        return "'--replay' takes no other option";
    // Empty values were refused in the loop, so an empty join or replay here means the option was
    // not given.
    if (options.host && !options.join.empty()) return "'--host' and '--join' go apart";
    if (options.port && !options.host) return "'--port' is for '--host'";
    const bool networked = options.host || !options.join.empty();
    if (networked && (options.straightIn || !options.replay.empty()))
        return "a networked match takes neither '--match' nor '--replay'";
    if (!options.join.empty() && (options.seed || options.sides || options.unitLimit || options.growth))
        return "'--join' takes the host's settings, not its own";
    return "";
}

void ApplyGameSettings(const GAME_OPTIONS& options)
{
    // A setting not given keeps the value its global already has.
    if (options.sides) playerCountSetting = *options.sides;
    if (options.unitLimit) unitLimitSetting = *options.unitLimit;
    if (options.growth) unitGrowthSetting = *options.growth;
}
