/*
 * Records a match as it is played, reads such a recording back, and plays it again to see whether
 * the same states come out. REPLAY_WRITER sends its records both to the gzip stream and to body,
 * the copy in memory that Snapshot starts from. For reading, ReadCompressed unpacks the file,
 * ParseReplay checks and splits the bytes, and CheckReplay feeds the frames to a newly started
 * match. Writer and parser must keep the same field order.
 */
#include "app/replay.h"

#include "app/command_bytes.h"
#include "app/state_hash.h"
#include "platform/random.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
constexpr uint8_t FRAME_RECORD = 'F', HASH_RECORD = 'H', END_RECORD = 'E';
// How often a check tells its progress: often enough for a smooth bar, rarely enough to cost nothing.
constexpr uint64_t PROGRESS_FRAMES = 256;

// A version string from a file, as it can go into a message line.
bool Printable(const std::string& text)
{
    return text.size() <= 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

std::string Reason(int code)
{
    // A failure inside zlib can leave errno at 0; EIO then keeps the message from reporting
    // success as the reason.
    return std::strerror(code ? code : EIO);
}
} // namespace

REPLAY_HEADER HeaderOf(const MATCH& match, uint32_t seed, const MATCH_SETUP& setup)
{
    REPLAY_HEADER header;
    header.seed = seed;
    header.setup = setup;
    for (size_t i = 0; i < match.players.size(); ++i)
    {
        header.kinds.push_back(match.players[i] ? match.players[i]->kind : HUMAN_SIDE);
        header.difficulties.push_back(match.controllers[i] ? match.controllers[i]->difficulty : NORMAL);
    }
    return header;
}

REPLAY_WRITER::~REPLAY_WRITER()
{
    Abandon();
}

void REPLAY_WRITER::Abandon()
{
    // gzclose frees the stream, and the null set below lets a second call, such as the
    // destructor's, do nothing. body and frames stay as they were.
    if (file) gzclose(static_cast<gzFile>(file));
    file = nullptr;
}

bool REPLAY_WRITER::Open(const std::string& path_, const REPLAY_HEADER& header, std::string& error)
{
    if (!Create(path_, error)) return false;
    BYTE_WRITER out;
    for (char c : REPLAY_MAGIC)
        out.U8(uint8_t(c));
    out.U32(REPLAY_FORMAT);
    out.U16(uint16_t(header.program.size()));
    for (char c : header.program)
        out.U8(uint8_t(c));
    out.U32(header.seed);
    out.I32(header.setup.sides), out.I32(header.setup.unitLimit), out.I32(header.setup.growth);
    out.U8(header.setup.allComputer ? 1 : 0);
    // The count is written once and serves both lists below, so kinds and difficulties must be
    // equally long.
    out.U8(uint8_t(header.kinds.size()));
    for (int32_t kind : header.kinds)
        out.U8(uint8_t(kind));
    for (int32_t difficulty : header.difficulties)
        out.U8(uint8_t(difficulty));
    return Write(out.bytes, error);
}

bool REPLAY_WRITER::Resume(const std::string& path_, const std::vector<uint8_t>& played, const MATCH& match,
                           uint64_t framesPlayed, std::string& error)
{
    if (!Create(path_, error)) return false;
    // Create has just reset frames and body, so the count is set after it, and played must not be
    // this writer's own Body().
    frames = framesPlayed;
    // Moves to the first multiple of the period beyond the game time: 25.0 gives 30, and exactly
    // 20.0 also gives 30, because Frame takes the hash for 20 as soon as that time is reached.
    while (nextHash <= match.gameTime)
        nextHash += REPLAY_HASH_PERIOD;
    return Write(played, error);
}

std::vector<uint8_t> REPLAY_WRITER::Snapshot(const MATCH& match) const
{
    // Works on a copy of body, so neither the stream nor the writer changes and recording can go
    // on.
    BYTE_WRITER out;
    out.bytes = body;
    out.U8(END_RECORD);
    out.U64(frames);
    out.F64(match.gameTime);
    out.U64(StateHash(match));
    return out.bytes;
}

bool REPLAY_WRITER::Create(const std::string& path_, std::string& error)
{
    Abandon();
    path = path_;
    body.clear();
    frames = 0;
    nextHash = REPLAY_HASH_PERIOD;
    std::error_code folderError;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, folderError);
    errno = 0;
    file = gzopen(path.c_str(), "wb6");
    if (!file)
    {
        // A folder that could not be made explains the failure better than gzopen's own errno, so
        // its error goes first.
        error = "cannot write " + path + ": " + Reason(folderError ? folderError.value() : errno);
        return false;
    }
    return true;
}

bool REPLAY_WRITER::Write(const std::vector<uint8_t>& bytes, std::string& error)
{
    if (!file) return false;
    // body takes the bytes before the stream does, so it still holds them after a failed write.
    body.insert(body.end(), bytes.begin(), bytes.end());
    errno = 0;
    if (gzwrite(static_cast<gzFile>(file), bytes.data(), unsigned(bytes.size())) != int(bytes.size()))
    {
        error = "cannot write " + path + ": " + Reason(errno);
        Abandon();
        return false;
    }
    return true;
}

bool REPLAY_WRITER::Frame(float elapsed, const MATCH& match, std::string& error)
{
    if (!file) return false;
    BYTE_WRITER out;
    out.U8(FRAME_RECORD);
    out.U32(std::bit_cast<uint32_t>(elapsed));
    out.U16(uint16_t(match.frameCommands.size()));
    for (const COMMAND& command : match.frameCommands)
        PutCommand(out, command);
    ++frames;
    const bool hashDue = match.gameTime >= nextHash;
    if (hashDue)
    {
        // Goes right behind its frame record because it stores no frame number: the parser takes
        // it as the state after the frames read so far.
        out.U8(HASH_RECORD);
        out.F64(match.gameTime);
        out.U64(StateHash(match));
        // One hash serves however many periods the frame crossed: with nextHash at 10, a game time
        // of 31.5 writes a single record and moves nextHash to 40.
        while (nextHash <= match.gameTime)
            nextHash += REPLAY_HASH_PERIOD;
    }
    if (!Write(out.bytes, error)) return false;
    // Flushed with each hash: what a crash leaves ends at most ten game seconds before it.
    if (hashDue && gzflush(static_cast<gzFile>(file), Z_SYNC_FLUSH) != Z_OK)
    {
        error = "cannot write " + path + ": " + Reason(errno);
        Abandon();
        return false;
    }
    return true;
}

bool REPLAY_WRITER::Close(const MATCH& match, std::string& error)
{
    if (!file) return false;
    BYTE_WRITER out;
    // The 25 bytes of REPLAY_END_BYTES: tag 1, frames 8, game time 8, hash 8. Snapshot writes the
    // same record, so the two must change together.
    out.U8(END_RECORD);
    out.U64(frames);
    out.F64(match.gameTime);
    out.U64(StateHash(match));
    if (!Write(out.bytes, error)) return false;
    errno = 0;
    const int closed = gzclose(static_cast<gzFile>(file));
    // gzclose frees the stream even when it reports an error, so the pointer is dropped before the
    // result is looked at.
    file = nullptr;
    if (closed != Z_OK)
    {
        error = "cannot write " + path + ": " + Reason(errno);
        return false;
    }
    return true;
}

bool ReadReplay(const std::string& path, REPLAY& replay, std::string& error)
{
    replay = {};
    std::vector<uint8_t> bytes;
    return ReadCompressed(path, bytes, error) && ParseReplay(bytes, path, replay, error);
}

bool ReadCompressed(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    errno = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
    {
        error = path + ": " + Reason(errno);
        return false;
    }
    uint8_t chunk[65536];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    int code = Z_OK;
    const char* message = gzerror(file, &code);
    // Copied because the text belongs to the stream and is gone after gzclose.
    const std::string zlibMessage = message ? message : "";
    gzclose(file);
    // zlib hands over what it could decompress of a stream cut short, and says so only in its error.
    if (got < 0 || (code != Z_OK && code != Z_STREAM_END))
    {
        error = path + ": " +
                (code == Z_BUF_ERROR ? std::string("cut short inside its compressed data")
                 : code == Z_ERRNO   ? Reason(errno)
                                     : "damaged compressed data (" + zlibMessage + ")");
        return false;
    }
    return true;
}

bool ParseReplay(const std::vector<uint8_t>& bytes, const std::string& path, REPLAY& replay,
                 std::string& error)
{
    replay = {};
    BYTE_READER in(bytes);
    char magic[8] = {};
    for (char& c : magic)
        c = char(in.U8());
    if (!in.ok || std::memcmp(magic, REPLAY_MAGIC, sizeof magic) != 0)
    {
        error = path + ": not a replay";
        return false;
    }
    const uint32_t format = in.U32();
    if (in.ok && (format < 1 || format > REPLAY_FORMAT))
    {
        error = path + ": replay format version " + std::to_string(format) + ", this program reads 1 to " +
                std::to_string(REPLAY_FORMAT);
        return false;
    }
    REPLAY_HEADER& h = replay.header;
    h.program.resize(in.U16());
    for (char& c : h.program)
        c = char(in.U8());
    // If the version string itself is cut short, in.ok is false, this test is passed over, and the
    // header check below reports the damage.
    if (in.ok && h.program != PROGRAM_VERSION)
    {
        error = path + ": recorded by " +
                (Printable(h.program) ? "version " + h.program : "another version") + ", this is " +
                PROGRAM_VERSION;
        return false;
    }
    h.seed = in.U32();
    h.setup.sides = in.I32(), h.setup.unitLimit = in.I32(), h.setup.growth = in.I32();
    const uint8_t allComputer = in.U8();
    h.setup.allComputer = allComputer == 1;
    h.kinds.resize(in.U8());
    for (int32_t& kind : h.kinds)
        kind = in.U8();
    h.difficulties.assign(h.kinds.size(), NORMAL);
    if (format >= 2)
        for (int32_t& difficulty : h.difficulties)
            difficulty = in.U8();
    // A networked match's people played its first sides; a single game's one person side 0.
    const auto people =
        std::find_if(h.kinds.begin(), h.kinds.end(), [](int32_t k) { return k != HUMAN_SIDE; });
    // Counts the leading HUMAN_SIDE entries: two of them before the first other kind give 2. When
    // side 0 is of another kind the count is 0, raised to 1.
    h.setup.people = std::max(1, int32_t(people - h.kinds.begin()));
    const MATCH_SETUP& s = h.setup;
    // The raw all-computer byte is tested because the bool has already turned 2 and above into
    // false. Difficulties come from unsigned bytes, so only their upper bound needs a test.
    if (!in.ok || s.sides < 2 || s.sides > 4 || s.unitLimit < 1 || s.unitLimit > 1000 || s.growth < 0 ||
        s.growth > 3 || allComputer > 1 || h.kinds.size() != size_t(s.sides) ||
        std::any_of(h.difficulties.begin(), h.difficulties.end(), [](int32_t d) { return d > HARD; }))
    {
        error = path + ": damaged header";
        return false;
    }

    for (;;)
    {
        const size_t at = in.at;
        if (in.AtEnd())
        {
            error = path + ": cut short after " + std::to_string(replay.frames.size()) +
                    " frames (the match was never closed)";
            return false;
        }
        const uint8_t tag = in.U8();
        bool good = true;
        if (tag == FRAME_RECORD)
        {
            REPLAY_FRAME& frame = replay.frames.emplace_back();
            frame.elapsedBits = in.U32();
            const float elapsed = std::bit_cast<float>(frame.elapsedBits);
            // A NaN, infinite or negative step is refused here, as playback hands it straight to
            // match.Update.
            good = std::isfinite(elapsed) && elapsed >= 0;
            frame.commands.resize(in.Count(in.U16(), COMMAND_BYTES));
            for (COMMAND& command : frame.commands)
                good = good && GetCommand(in, command);
        }
        else if (tag == HASH_RECORD || tag == END_RECORD)
        {
            REPLAY_HASH& hash = replay.hashes.emplace_back();
            // The position is counted, not read: a hash record after 600 frames gets 600. An end
            // record also stores its own count, which must agree, so missing frames are noticed.
            hash.frames = replay.frames.size();
            if (tag == END_RECORD) good = in.U64() == hash.frames;
            hash.gameTime = in.F64();
            hash.hash = in.U64();
            good = good && std::isfinite(hash.gameTime);
            if (good && in.ok && tag == END_RECORD)
            {
                if (in.AtEnd()) return true;
                good = false;
            }
        }
        else
            good = false;
        if (!good || !in.ok)
        {
            error = path + (in.ok ? ": damaged record at byte " + std::to_string(at)
                                  : ": cut short inside a record at byte " + std::to_string(at));
            return false;
        }
    }
}

REPLAY_CHECK CheckReplay(const REPLAY& replay, MATCH& match, const std::function<void(float)>& onProgress)
{
    REPLAY_CHECK check;
    // The seed is set before New, so that any random draws made while the match is built repeat
    // those of the recording.
    SRand(replay.header.seed);
    match.New(replay.header.setup);
    match.SetDifficulties(replay.header.difficulties);
    size_t nextHash = 0;
    auto compare = [&]
    {
        // Several records can share a frame count: when the last frame brought a hash, the end
        // record follows it with the same count.
        while (nextHash < replay.hashes.size() && replay.hashes[nextHash].frames == check.frames)
        {
            const REPLAY_HASH& expected = replay.hashes[nextHash++];
            const REPLAY_HASH found{check.frames, match.gameTime, StateHash(match)};
            ++check.hashesChecked;
            // Game times are compared as bits, so even a rounding difference in the last digit
            // counts as a mismatch.
            if (found.hash != expected.hash ||
                std::bit_cast<uint64_t>(found.gameTime) != std::bit_cast<uint64_t>(expected.gameTime))
            {
                check.differs = true, check.expected = expected, check.found = found;
                return false;
            }
        }
        return true;
    };
    // Covers records taken before the first frame, such as the end record of a replay without
    // frames.
    bool going = compare();
    for (size_t i = 0; going && i < replay.frames.size(); ++i)
    {
        const REPLAY_FRAME& frame = replay.frames[i];
        match.commands = frame.commands;
        match.Update(std::bit_cast<float>(frame.elapsedBits));
        ++check.frames;
        going = compare();
        // With 1000 frames the last call comes at 768 and gives 0.768, so a listener must not wait
        // for 1.
        if (onProgress && check.frames % PROGRESS_FRAMES == 0)
            onProgress(float(double(check.frames) / double(replay.frames.size())));
    }
    check.gameSeconds = match.gameTime;
    return check;
}

std::string ReplayFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // An unset, empty or relative value does not end the search; HOME is tried next.
    if (data && *data == '/') return std::string(data) + "/vardek/replays";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/vardek/replays";
    return {};
}
