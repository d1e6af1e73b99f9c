// vardek-sim --host / --join: one game of a networked match, headless, its person's orders scripted.
// Prints one JSON object at its end (its side, frames, game seconds, how it ended, final state hash, the
// network's figures); the host's replay (--record) plays again to the same hashes.
#pragma once

#include <cstdint>
#include <string>

struct NET_OPTIONS
{
    bool host = false;
    std::string join;     // HOST[:PORT] to join
    uint16_t port = 0;    // the host's port; 0: one the system picks
    std::string portFile; // the host writes the port it listens on here, once it listens
    int32_t people = 1;   // the host starts when this many games (itself counted) are in
    double pace = 1;      // the host's game runs this many times real time; 0: as fast as it goes
    std::string record;   // the replay's path; none when empty
    uint32_t silenceMs = 10000;
    bool lies = false; // every fifth order for a side not this game's
    std::string name = "sim";
};

// Runs the game; the match settings are those the runner set (seed, sides, unit limit, growth, difficulty).
int RunNetworked(const NET_OPTIONS& options, uint32_t seed, double seconds, int32_t stepMs);
