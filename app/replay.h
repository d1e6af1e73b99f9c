// Replays: a match kept as what it was started with and what was done in it, so that it can be played
// again exactly. A replay file is a gzip stream of little-endian records:
//   header  magic "VDKREPLY", format version (u32), program version (u16 length + bytes), seed (u32),
//           sides, unit limit, growth (i32 each), all-computer (u8), each side's kind (u8 a side), then
//           (from format 2) each side's difficulty (u8 a side; a person's side reads normal); a format-1
//           file was made before the difficulty was kept and plays at normal
//   'F'     a frame: its elapsed real seconds as the float's bits (u32), its commands (u16 count, each:
//           kind u8, side i32, units u16 count + (side i32, serial u32) each, object (i32, u32), type i32,
//           tile x, y i32)
//   'H'     after the frame before it: the game time (f64 bits) and the state hash (u64), every 10 game s
//   'E'     the end: frames (u64), game time (f64 bits), the final state hash (u64)
// The writer records as the match goes and flushes the stream with every hash record, so a crash loses
// at most the last ten game seconds; the reader takes a whole file and refuses, with the reason, one that
// is not a replay, comes from another format or program version, is damaged or was never closed.
#pragma once

#include "app/match.h"
#include "players/command.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr char REPLAY_MAGIC[8] = {'V', 'D', 'K', 'R', 'E', 'P', 'L', 'Y'};
constexpr uint32_t REPLAY_FORMAT = 2;
inline constexpr const char* PROGRAM_VERSION = "0.1.0";
constexpr double REPLAY_HASH_PERIOD = 10.0; // game seconds between two hash records
constexpr size_t REPLAY_END_BYTES = 25;     // the end record's length, its tag included

struct REPLAY_HEADER
{
    std::string program = PROGRAM_VERSION;
    uint32_t seed = 0;
    MATCH_SETUP setup;
    std::vector<int32_t> kinds;        // SIDE_KIND of each side
    std::vector<int32_t> difficulties; // DIFFICULTY of each side's computer player at the start
};

struct REPLAY_FRAME
{
    uint32_t elapsedBits = 0; // the frame's elapsed real seconds, as the float's bits
    std::vector<COMMAND> commands;
};

struct REPLAY_HASH
{
    uint64_t frames = 0; // frames played when it was taken
    double gameTime = 0;
    uint64_t hash = 0;
};

struct REPLAY
{
    REPLAY_HEADER header;
    std::vector<REPLAY_FRAME> frames;
    std::vector<REPLAY_HASH> hashes; // the last is the end record's
};

// The header of a match as it was just started from seed.
REPLAY_HEADER HeaderOf(const MATCH& match, uint32_t seed, const MATCH_SETUP& setup);

class REPLAY_WRITER
{
  public:
    REPLAY_WRITER() = default;
    ~REPLAY_WRITER(); // closes without an end record: the file reads as cut short
    REPLAY_WRITER(const REPLAY_WRITER&) = delete;
    REPLAY_WRITER& operator=(const REPLAY_WRITER&) = delete;

    // Creates path (its folder too) and writes the header; false with error "cannot write PATH: reason".
    bool Open(const std::string& path, const REPLAY_HEADER& header, std::string& error);
    // The frame the match has just played with elapsed, the commands it carried out, and a hash record
    // when the game time has passed the next multiple of ten seconds. False once a write has failed
    // (error says why); the writer then stays closed.
    bool Frame(float elapsed, const MATCH& match, std::string& error);
    // The end record, then the stream closed whole.
    bool Close(const MATCH& match, std::string& error);
    // A new file that goes on from a match played again: played is the uncompressed body written so
    // far (header and records, no end record) of framesPlayed frames, which match has just played.
    bool Resume(const std::string& path, const std::vector<uint8_t>& played, const MATCH& match,
                uint64_t framesPlayed, std::string& error);
    // Everything written so far, uncompressed, with the end record match would close it with now.
    std::vector<uint8_t> Snapshot(const MATCH& match) const;
    // The uncompressed body written so far, without an end record.
    const std::vector<uint8_t>& Body() const { return body; }
    uint64_t Frames() const { return frames; }
    bool IsOpen() const { return file != nullptr; }
    const std::string& Path() const { return path; }

  private:
    bool Create(const std::string& path, std::string& error);
    bool Write(const std::vector<uint8_t>& bytes, std::string& error);
    void Abandon();
    void* file = nullptr; // the gzip stream
    std::string path;
    uint64_t frames = 0;
    double nextHash = REPLAY_HASH_PERIOD;
    std::vector<uint8_t> body; // kept for a save: a few bytes a frame
};

// Reads a whole replay; false with error "PATH: reason" (one line) when it cannot be used.
bool ReadReplay(const std::string& path, REPLAY& replay, std::string& error);
// The same from an uncompressed body already in memory; path only names it in the error.
bool ParseReplay(const std::vector<uint8_t>& bytes, const std::string& path, REPLAY& replay,
                 std::string& error);
// A gzip file's contents (plain bytes pass through); false with error "PATH: reason".
bool ReadCompressed(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

struct REPLAY_CHECK
{
    uint64_t frames = 0;
    double gameSeconds = 0;
    int64_t hashesChecked = 0;
    bool differs = false; // a hash or game time did not match
    REPLAY_HASH expected; // the first that differed
    REPLAY_HASH found;    // what the match gave there
};
// Plays replay on match from its seed and setup and compares every hash record; stops at the first one
// that differs. onProgress, when given, hears the fraction of frames played every few hundred frames.
REPLAY_CHECK CheckReplay(const REPLAY& replay, MATCH& match,
                         const std::function<void(float)>& onProgress = nullptr);

// Where the game keeps its replays: $XDG_DATA_HOME/vardek/replays, else ~/.local/share/vardek/replays;
// empty when neither variable is an absolute path (the game works in its data folder, where a relative
// one would point).
std::string ReplayFolder();
