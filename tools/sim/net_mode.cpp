#include "tools/sim/net_mode.h"

#include "app/match_settings.h"
#include "app/state_hash.h"
#include "net/net_play.h"
#include "platform/file_output.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"
#include "tools/sim/scripted_orders.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace
{
using CLOCK = std::chrono::steady_clock;
constexpr auto LOBBY_LIMIT = std::chrono::seconds(60); // how long a lobby waits for its people

double Since(CLOCK::time_point t)
{
    return std::chrono::duration<double>(CLOCK::now() - t).count();
}

void Trace(const std::string& line)
{
    std::fprintf(stderr, "vardek-sim: %s\n", line.c_str());
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(value));
    return text;
}

struct RESULT
{
    std::string role, ended;
    int32_t side = 0;
    uint64_t frames = 0;
    double gameSeconds = 0, wallSeconds = 0;
    uint64_t hash = 0;
    int64_t ordersGiven = 0;
    std::string extra; // the role's own figures, as JSON members
};

int Print(const RESULT& r)
{
    std::string out = "{\"role\": \"" + r.role + "\", \"side\": " + std::to_string(r.side) +
                      ", \"ended\": \"" + r.ended + "\", \"frames\": " + std::to_string(r.frames) +
                      ", \"gameSeconds\": " + Number(r.gameSeconds) +
                      ", \"wallSeconds\": " + Number(r.wallSeconds) +
                      ", \"ordersGiven\": " + std::to_string(r.ordersGiven) + r.extra +
                      ", \"stateHash\": " + Hex(r.hash) + "}\n";
    std::fputs(out.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool OpenReplay(REPLAY_WRITER& writer, const std::string& path, const MATCH& match, const NET_START& start)
{
    if (path.empty()) return true;
    std::string error;
    if (writer.Open(path, HeaderOf(match, start.seed, start.setup), error)) return true;
    Trace(error);
    return false;
}

void CloseReplay(REPLAY_WRITER& writer, const MATCH& match)
{
    std::string error;
    if (writer.IsOpen() && !writer.Close(match, error)) Trace(error);
}

void NewMatch(MATCH& match, const NET_START& start, int32_t side)
{
    difficultySetting = start.difficulty;
    SRand(start.seed);
    match.New(start.setup);
    match.humanPlayer = side;
}

int Host(const NET_OPTIONS& o, uint32_t seed, double seconds, int32_t stepMs)
{
    std::vector<int32_t> left;
    NET_HOST host(Trace, [&](int32_t side) { left.push_back(side); });
    NET_START start{seed, MATCH::SetupFromSettings(playerCountSetting), difficultySetting};
    std::string error;
    if (!host.Listen("127.0.0.1", o.port, start, error))
    {
        Trace(error);
        return 1;
    }
    host.Link().SetSilence(o.silenceMs);
    const std::string portText = std::to_string(host.Port()) + "\n";
    if (!o.portFile.empty() && !WriteWholeFile(o.portFile, portText.data(), portText.size(), error))
    {
        Trace(error);
        return 1;
    }
    const auto lobbyStart = CLOCK::now();
    while (host.People().size() < size_t(o.people))
    {
        host.ServiceLobby();
        if (CLOCK::now() - lobbyStart > LOBBY_LIMIT)
        {
            Trace("only " + std::to_string(host.People().size()) + " of " + std::to_string(o.people) +
                  " people came");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    start = host.Start();

    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    MATCH_RESOURCES resources(*device);
    MATCH match(device.get());
    NewMatch(match, start, 0);
    REPLAY_WRITER writer;
    if (!OpenReplay(writer, o.record, match, start)) return 1;
    NET_PLAY play(match, &writer, Trace);
    SCRIPTED_ORDERS orders(seed * 7 + 1, 0, false);
    const float elapsed = float(stepMs) * 0.001f;
    const auto wallStart = CLOCK::now();
    bool over = false;
    while (!over && match.gameTime < seconds)
    {
        orders.Orders(match, match.commands);
        over = play.HostFrame(host, elapsed);
        if (o.pace > 0)
            std::this_thread::sleep_until(
                wallStart + std::chrono::duration_cast<CLOCK::duration>(
                                std::chrono::duration<double>(double(play.Frames()) * elapsed / o.pace)));
    }
    CloseReplay(writer, match);
    const double wall = Since(wallStart);
    host.End(play.Frames(), match.gameTime);
    const NET_HOST_FIGURES f = host.Figures();
    RESULT r{"host", over ? "over" : "time", 0,           play.Frames(), match.gameTime,
             wall,   StateHash(match),       orders.given};
    r.extra = ", \"refusedCommands\": " + std::to_string(f.refusedCommands) +
              ", \"hashesCompared\": " + std::to_string(f.hashesCompared) + ", \"sidesHandedOver\": [";
    for (size_t i = 0; i < left.size(); ++i)
        r.extra += (i ? ", " : "") + std::to_string(left[i]);
    r.extra += "], \"bytesSent\": " + std::to_string(f.bytesSent) +
               ", \"bytesReceived\": " + std::to_string(f.bytesReceived);
    return Print(r);
}

const char* Ending(const NET_JOIN& join)
{
    switch (join.State())
    {
    case JOIN_STATE::HOST_GONE:
        return "host gone";
    case JOIN_STATE::REFUSED:
        return "refused";
    case JOIN_STATE::ENDED:
        return join.ending == ENDING::HASH_DIFFERS ? "differed"
               : join.ending == ENDING::OVER       ? "over"
                                                   : "host left";
    default:
        return "lobby";
    }
}

int Join(const NET_OPTIONS& o)
{
    NET_JOIN join(Trace);
    std::string hostName = o.join;
    uint16_t port = 0;
    if (const size_t colon = o.join.rfind(':'); colon != std::string::npos)
        hostName = o.join.substr(0, colon), port = uint16_t(std::stoul(o.join.substr(colon + 1)));
    std::string error;
    if (!join.Connect(hostName, port, o.name, error))
    {
        Trace(error);
        return 1;
    }
    join.Link().SetSilence(o.silenceMs);
    // Loaded before the lobby, as the game has them: once the match starts only its map is made, and the
    // host hears from this game again soon.
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    MATCH_RESOURCES resources(*device);
    const auto lobbyStart = CLOCK::now();
    while (join.State() == JOIN_STATE::CONNECTING || join.State() == JOIN_STATE::LOBBY)
    {
        join.Service(5);
        if (CLOCK::now() - lobbyStart > LOBBY_LIMIT)
        {
            Trace("the match did not start");
            return 1;
        }
    }
    if (join.State() != JOIN_STATE::PLAYING)
    {
        Trace(std::string("no match: ") + Ending(join));
        return 1;
    }
    const NET_START start = join.Start();
    const int32_t side = join.Side();
    MATCH match(device.get());
    NewMatch(match, start, side);
    REPLAY_WRITER writer;
    if (!OpenReplay(writer, o.record, match, start)) return 1;
    NET_PLAY play(match, &writer, Trace);
    SCRIPTED_ORDERS orders(start.seed * 7 + 1 + uint32_t(side) * 13, side, o.lies);
    const auto wallStart = CLOCK::now();
    auto lastFrame = CLOCK::now();
    double longestStall = 0;
    // When each order was given, until a frame of the host's carries it back.
    std::vector<CLOCK::time_point> sent;
    std::vector<double> delays;
    NET_MESSAGE frame;
    while (join.State() == JOIN_STATE::PLAYING)
    {
        join.Service(2);
        const size_t before = match.commands.size();
        orders.Orders(match, match.commands);
        // Only the side's own orders come back in a frame; the host refuses the others.
        for (size_t i = before; i < match.commands.size(); ++i)
            if (match.commands[i].side == side) sent.push_back(CLOCK::now());
        play.SendOwn(join);
        while (join.NextFrame(frame))
        {
            longestStall = std::max(longestStall, Since(lastFrame));
            lastFrame = CLOCK::now();
            const auto own = std::count_if(frame.commands.begin(), frame.commands.end(),
                                           [&](const COMMAND& c) { return c.side == side; });
            for (auto i = 0; i < own && !sent.empty(); ++i)
                delays.push_back(Since(sent.front())), sent.erase(sent.begin());
            play.JoinFrame(join, frame);
        }
    }
    // As the game does on its way back to the menu: the host hears this game's goodbye and gets its last
    // acknowledgements, instead of waiting out the silence limit for them.
    join.Leave();
    CloseReplay(writer, match);
    RESULT r{"join",           Ending(join),     side,        play.Frames(), match.gameTime,
             Since(wallStart), StateHash(match), orders.given};
    double mean = 0, worst = 0;
    for (double d : delays)
        mean += d / double(delays.size()), worst = std::max(worst, d);
    r.extra = ", \"endTime\": " + Number(join.endTime) +
              ", \"longestStallSeconds\": " + Number(longestStall) +
              ", \"orderDelaySeconds\": {\"mean\": " + Number(mean) + ", \"max\": " + Number(worst) +
              ", \"count\": " + std::to_string(delays.size()) + "}" +
              ", \"bytesSent\": " + std::to_string(join.Link().BytesSent()) +
              ", \"bytesReceived\": " + std::to_string(join.Link().BytesReceived());
    return Print(r);
}
} // namespace

int RunNetworked(const NET_OPTIONS& options, uint32_t seed, double seconds, int32_t stepMs)
{
    return options.host ? Host(options, seed, seconds, stepMs) : Join(options);
}
