// libFuzzer entry point over the replay and saved-game readers, as vardek-sim and the game read them: any
// bytes (a gzip stream or, as zlib passes them through, plain ones) must give a whole replay or save, or
// one printable line naming the file and why, never a crash, hang, leak or a claim of more than the file
// holds.
#include "app/replay.h"
#include "app/saved_game.h"
#include "tools/fuzz/scratch_file.h"

#include <cstddef>
#include <cstdint>

namespace
{
void CheckRefusal(const std::string& path, const std::string& error)
{
    if (error.rfind(path + ": ", 0) != 0 || error.size() == path.size() + 2) __builtin_trap();
    for (char c : error)
        if (static_cast<unsigned char>(c) < 32 || c == 127) __builtin_trap();
}

// A replay read whole ends with its end record, taken after the last frame.
void CheckWhole(const REPLAY& replay)
{
    if (replay.hashes.empty() || replay.hashes.back().frames != replay.frames.size()) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = WriteScratchFile(data, size);
    REPLAY replay;
    std::string error;
    if (ReadReplay(path, replay, error))
        CheckWhole(replay);
    else
        CheckRefusal(path, error);
    SAVED_GAME saved;
    if (ReadSavedGame(path, saved, error))
        CheckWhole(saved.replay);
    else
        CheckRefusal(path, error);
    return 0;
}
