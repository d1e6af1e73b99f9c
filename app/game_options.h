// The game's command line: the map's seed and the three match settings for the first match, whether to
// go straight into it past the intro and the menu, --help and --version. Without options the game starts
// as it always has: intro, menu, and a map drawn from the clock. The usage text follows the tools'
// conventions (CONTRIBUTING.md): --help prints it on stdout, a bad argument on stderr and the program
// exits 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct GAME_OPTIONS
{
    std::optional<uint32_t> seed;                    // the first match's map; from the clock when not given
    std::optional<int32_t> sides, unitLimit, growth; // the menu's settings to start with
    bool straightIn = false;                         // --match: no intro, no menu, the match at once
    std::string replay;                              // --replay FILE: play a recorded match back
    bool host = false;                               // --host: host a networked match, its lobby first
    std::optional<int32_t> port;                     // --port P: the port hosted on
    std::string join;                                // --join HOST[:P]: join the networked match there
    std::string name;                                // --name N: the name this game's person plays under
    bool help = false;
    bool version = false;                            // --version: print it and end
};

inline constexpr const char* GAME_USAGE_TEXT =
    "usage: vardek [--seed N] [--sides 2..4] [--unit-limit 10..100] [--growth 0..3] [--match] [--help]\n"
    "       vardek --replay FILE\n"
    "       vardek --version\n"
    "       vardek --host [--port P] [--name N] [--seed N] [--sides N] [--unit-limit N] [--growth N]\n"
    "       vardek --join HOST[:P] [--name N]\n"
    "  Plays the game in its window.\n"
    "  --seed N        the first match's map, 0 ... 4294967295 (default: drawn from the clock)\n"
    "  --sides N       number of sides (default 4)\n"
    "  --unit-limit N  each side's unit limit, in steps of 10 (default 30)\n"
    "  --growth N      growth of units with kills: 0 none, 1 slow, 2 normal, 3 fast (default 2)\n"
    "  --match         go straight into the match, past the intro and the menu\n"
    "  --replay FILE   plays a recorded match back; digit keys: 0 pause, 1 ... 5 at 0.5x ... 8x, 6 flat "
    "out\n"
    "  --host          hosts a networked match: its lobby shows who joined, its start button begins it\n"
    "  --port P        the port to host on (default 28270)\n"
    "  --join HOST[:P] joins the match hosted at HOST (port 28270 unless given); the menu remembers it\n"
    "  --name N        the name this game's player is shown under (default: the user's)\n";

// Reads argv[1 …]; empty, or what is wrong (an unknown option, a missing or bad value, an option given
// twice), naming the argument at fault.
std::string ParseGameOptions(int argc, const char* const* argv, GAME_OPTIONS& options);
// Puts the given settings into the match settings the menu shows.
void ApplyGameSettings(const GAME_OPTIONS& options);
