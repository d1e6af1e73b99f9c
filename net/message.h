// The messages of a networked match, one to an ENet packet, little-endian:
//   header  magic "VN", protocol version (u16), kind (u8), body length (u32), then the body
//   HELLO     joining game → host: program version (u16 length + bytes), player name (u8 length + bytes)
//   REFUSE    host → joining game: why (u8 REFUSAL), the host's program version
//   WELCOME   host → joined game: the side it plays (u8)
//   LOBBY     host → joined games: the people so far, each side (u8) and name; u8 count first
//   START     host → joined games: seed (u32), sides, unit limit, growth, difficulty (i32 each), people (u8)
//   COMMANDS  joined game → host: its person's commands (u16 count, each as in a replay's frame record)
//   FRAME     host → joined games: frame number (u64), elapsed real seconds as the float's bits (u32),
//             every side's commands for it
//   HASH      joined game → host: frames played (u64), game time (f64 bits), state hash (u64)
//   END       host → joined game: why (u8 ENDING), the game time it ended at (f64 bits), frames (u64)
// DecodeMessage checks the header before it reads the body: the magic, the version, a known kind, a length
// equal to what the packet holds and within the kind's bound; then the body must read whole, every count
// held to what can follow, every text short and printable. The header's first six bytes stay the same in
// every version, so that a game of another version can still be told which one it met.
#pragma once

#include "players/command.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t NET_PROTOCOL = 1;
constexpr size_t MESSAGE_HEADER_BYTES = 9;
constexpr size_t MESSAGE_MAX_BYTES = 1 << 16; // a whole message, header included
constexpr size_t NAME_MAX_BYTES = 24;

enum class MESSAGE_KIND : uint8_t
{
    HELLO = 1,
    REFUSE = 2,
    WELCOME = 3,
    LOBBY = 4,
    START = 5,
    COMMANDS = 6,
    FRAME = 7,
    HASH = 8,
    END = 9,
};

enum class REFUSAL : uint8_t
{
    PROGRAM_VERSION = 0, // the joining game is another program version
    FULL = 1,            // every side is taken
    STARTED = 2,         // the match has begun
};

enum class ENDING : uint8_t
{
    OVER = 0,         // the match is over; the frames up to frames are all sent
    HASH_DIFFERS = 1, // this game's state hash differed from the host's at game time
    HOST_LEFT = 2,    // the host's person ended the match
};

struct LOBBY_ENTRY
{
    int32_t side = 0;
    std::string name;
    bool operator==(const LOBBY_ENTRY&) const = default;
};

// One message; only the fields of its kind are used.
struct NET_MESSAGE
{
    MESSAGE_KIND kind = MESSAGE_KIND::HELLO;
    std::string program; // HELLO, REFUSE: a program version
    std::string name;    // HELLO
    uint8_t reason = 0;  // REFUSE: REFUSAL; END: ENDING
    int32_t side = 0;    // WELCOME
    std::vector<LOBBY_ENTRY> lobby;
    // START
    uint32_t seed = 0;
    int32_t sides = 0, unitLimit = 0, growth = 0, difficulty = 0, people = 0;
    std::vector<COMMAND> commands; // COMMANDS, FRAME
    uint64_t frame = 0;            // FRAME: its number; HASH, END: frames played
    uint32_t elapsedBits = 0;      // FRAME
    double gameTime = 0;           // HASH, END
    uint64_t hash = 0;             // HASH
    bool operator==(const NET_MESSAGE&) const = default;
};

std::vector<uint8_t> EncodeMessage(const NET_MESSAGE& message);

enum class DECODED
{
    GOOD,
    OTHER_VERSION, // our magic with another protocol version (in version)
    BAD,           // not a message of ours: error says why, in one line
};
DECODED DecodeMessage(const uint8_t* data, size_t size, NET_MESSAGE& message, uint16_t& version,
                      std::string& error);
// A person's name as it can go into a message: printable ASCII (every game can show and trace it), '?'
// for any other byte, at most NAME_MAX_BYTES.
std::string NameOf(const std::string& name);
// A message that carries only its kind's one number or nothing, for the callers' brevity.
NET_MESSAGE NetMessage(MESSAGE_KIND kind);
