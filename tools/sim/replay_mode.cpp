/*
 * Replays a recorded match without a display and reports the outcome as JSON on stdout. The file
 * is read into a REPLAY, CheckReplay runs a new MATCH from it, and the REPLAY_CHECK it returns
 * supplies the figures. The report is built as one string and printed last, so a file that can't
 * be read leaves stdout empty.
 */
#include "tools/sim/replay_mode.h"

#include "app/replay.h"
#include "platform/headless/headless_device.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
// The quotes are part of the result: as a JSON number, a 64-bit hash would lose digits in readers
// that use doubles. 255 gives "00000000000000ff".
std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(value));
    return text;
}

// Seventeen significant digits let a reader get back exactly the same double.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
} // namespace

int CheckReplayFile(const char* path)
{
    REPLAY replay;
    std::string error;
    if (!ReadReplay(path, replay, error))
    {
        std::fprintf(stderr, "vardek-sim: %s\n", error.c_str());
        return 1;
    }
    // Declared before the resources and the match, which both use it, so it is destroyed after
    // them.
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    MATCH_RESOURCES resources(*device);
    MATCH match(device.get());
    const auto wallStart = std::chrono::steady_clock::now();
    const REPLAY_CHECK check = CheckReplay(replay, match);
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::string out = "{\"frames\": " + std::to_string(check.frames);
    out += ", \"gameSeconds\": " + Number(check.gameSeconds);
    out += ", \"hashesChecked\": " + std::to_string(check.hashesChecked) + ", \"hashes\": [";
    // Relies on hashesChecked being no more than replay.hashes holds; the values listed are the
    // recorded ones.
    for (int64_t i = 0; i < check.hashesChecked; ++i)
    {
        const REPLAY_HASH& h = replay.hashes[size_t(i)];
        out += (i ? ", " : "") + std::string("{\"gameTime\": ") + Number(h.gameTime) +
               ", \"hash\": " + Hex(h.hash) + "}";
    }
    out += "], \"firstDifference\": ";
    if (check.differs)
        out += "{\"gameTime\": " + Number(check.expected.gameTime) +
               ", \"foundGameTime\": " + Number(check.found.gameTime) +
               ", \"expected\": " + Hex(check.expected.hash) + ", \"found\": " + Hex(check.found.hash) + "}";
    else
        out += "null";
    out += ", \"wallSeconds\": " + Number(wallSeconds) + "}\n";
    std::fputs(out.c_str(), stdout);
    return check.differs ? 1 : 0;
}
