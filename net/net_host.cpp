/*
 * Runs the hosting side of a match: it seats joining games in a lobby, starts them together,
 * merges their commands into frames and checks their state hashes against its own. Network events
 * go through Receive, called by ServiceLobby before the match and by Gather during it. Commands
 * and lost sides wait in gathered and handOvers until Gather moves them into a frame. The calls
 * run Listen, SetHostName, ServiceLobby until Start, then Gather and SendFrame for the frames,
 * with OwnHash storing hashes along the way, and End. A guest that leaves stays in guests with
 * playing cleared, so the sending loops test that flag.
 */
#include "net/net_host.h"

#include "app/replay.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace
{
void Send(NET_LINK& link, int32_t peer, const NET_MESSAGE& m)
{
    link.Send(peer, EncodeMessage(m));
}

std::string Seconds(double t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", t);
    return text;
}
} // namespace

NET_HOST::NET_HOST(std::function<void(const std::string&)> trace_, std::function<void(int32_t)> sideLeft_)
    : trace(std::move(trace_)), sideLeft(std::move(sideLeft_))
{
}

bool NET_HOST::Listen(const std::string& address, uint16_t port, const NET_START& start_, std::string& error)
{
    start = start_;
    // The host is side 0 and stays the first entry, because joining games are numbered from 1 and
    // the list is kept sorted by side.
    people = {{0, "host"}};
    // Room for a few more than can play, so that a late game is told it is refused.
    return link.Listen(address, port, size_t(start.setup.sides) + 2, error);
}

void NET_HOST::SetHostName(const std::string& name)
{
    people[0].name = NameOf(name);
}

NET_HOST::GUEST* NET_HOST::GuestOf(int32_t peer)
{
    for (GUEST& g : guests)
        if (g.peer == peer) return &g;
    return nullptr;
}

bool NET_HOST::ServiceLobby()
{
    const size_t before = people.size();
    NET_EVENT event;
    while (link.Poll(event))
        Receive(event, false);
    return people.size() != before;
}

// A guest with a negative side has connected but not yet been admitted by its hello, so it is left
// out.
void NET_HOST::SendLobby()
{
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::LOBBY);
    m.lobby = people;
    for (const GUEST& g : guests)
        if (g.side >= 0 && g.playing) Send(link, g.peer, m);
}

// Takes a guest out in one of three ways: one without a side is just dropped, one in the lobby
// gives its side back, and one in the match has its side handed to a computer player. The reason
// in why completes the trace line.
void NET_HOST::Leave(GUEST& guest, const std::string& why)
{
    // A guest can be reported more than once, for example dropped for a bad message and then
    // disconnected; only the first report counts.
    if (!guest.playing) return;
    guest.playing = false;
    link.Drop(guest.peer);
    if (guest.side < 0)
    {
        trace("Network: dropped a joining game that " + why);
        return;
    }
    if (!started)
    {
        trace("Network: " + guest.name + " left the lobby (" + why + ")");
        std::erase_if(people, [&](const LOBBY_ENTRY& e) { return e.side == guest.side; });
        // The sides stay in the order people came: the next joining game takes the lowest free one.
        SendLobby();
        return;
    }
    trace("Network: side " + std::to_string(guest.side) + " (" + guest.name + ") " + why +
          "; a computer player takes it over");
    // Queued rather than applied at once, so that the hand-over travels in a frame and every game
    // makes the change at the same point of the match.
    handOvers.push_back(guest.side);
}

void NET_HOST::Receive(const NET_EVENT& event, bool inMatch)
{
    if (event.type == NET_EVENT::CONNECTED)
    {
        // Side -1 marks a guest that has not said hello. Connections are accepted during a match
        // too, so that the hello can be answered with a refusal.
        guests.push_back({event.peer, -1, "", true});
        return;
    }
    GUEST* guest = GuestOf(event.peer);
    // Messages still arriving from a guest that was already dropped are ignored here.
    if (!guest || !guest->playing) return;
    if (event.type == NET_EVENT::GONE)
    {
        Leave(*guest, "disconnected or was silent for too long");
        return;
    }
    NET_MESSAGE m;
    uint16_t version = 0;
    std::string error;
    const DECODED decoded = DecodeMessage(event.bytes.data(), event.bytes.size(), m, version, error);
    // Only a guest without a side gets this answer; one that already has a side goes on to the
    // next test and is removed.
    if (decoded == DECODED::OTHER_VERSION && guest->side < 0)
    {
        // Told in its own terms: the refusal's header keeps the fields every version reads.
        NET_MESSAGE refuse = NetMessage(MESSAGE_KIND::REFUSE);
        refuse.reason = uint8_t(REFUSAL::PROGRAM_VERSION);
        refuse.program = PROGRAM_VERSION;
        Send(link, guest->peer, refuse);
        trace("Network: refused a game of protocol version " + std::to_string(version));
        // Cleared here instead of through Leave, which would trace a second line for the same
        // game.
        guest->playing = false;
        link.Drop(guest->peer);
        return;
    }
    if (decoded != DECODED::GOOD)
    {
        Leave(*guest, "sent " + error);
        return;
    }
    if (guest->side < 0)
    {
        if (m.kind != MESSAGE_KIND::HELLO)
        {
            Leave(*guest, "spoke before saying hello");
            return;
        }
        NET_MESSAGE refuse = NetMessage(MESSAGE_KIND::REFUSE);
        refuse.program = PROGRAM_VERSION;
        // Looks for the lowest free side above the host's: with sides 0, 1 and 3 taken it stops at
        // 2. In a full match of four sides it reaches 4, which the test for FULL below catches.
        int32_t side = 1;
        while (
            std::any_of(people.begin(), people.end(), [&](const LOBBY_ENTRY& e) { return e.side == side; }))
            ++side;
        if (m.program != PROGRAM_VERSION)
            refuse.reason = uint8_t(REFUSAL::PROGRAM_VERSION);
        else if (inMatch)
            refuse.reason = uint8_t(REFUSAL::STARTED);
        else if (side >= start.setup.sides)
            refuse.reason = uint8_t(REFUSAL::FULL);
        else
        {
            guest->side = side;
            guest->name = m.name.empty() ? "player " + std::to_string(side) : m.name;
            people.push_back({side, guest->name});
            // Start relies on this order when it closes the gaps between sides.
            std::sort(people.begin(), people.end(), [](auto& a, auto& b) { return a.side < b.side; });
            NET_MESSAGE welcome = NetMessage(MESSAGE_KIND::WELCOME);
            welcome.side = side;
            // Sent ahead of the lobby list, so the new game knows its own side when the list
            // arrives. The list reaches it as well, since its side is now set.
            Send(link, guest->peer, welcome);
            SendLobby();
            trace("Network: " + guest->name + " joined as side " + std::to_string(side));
            return;
        }
        // Indexed by the REFUSAL value, so the texts must stay in the order of that enumeration.
        static const char* const why[] = {"another program version", "every side is taken",
                                          "the match has begun"};
        trace("Network: refused a game of version " + m.program + ": " + why[refuse.reason]);
        Send(link, guest->peer, refuse);
        guest->playing = false;
        link.Drop(guest->peer);
        return;
    }
    // Before the match, commands and hashes fall through to the end and cost the guest its place,
    // as does a second hello.
    if (inMatch && m.kind == MESSAGE_KIND::COMMANDS)
    {
        for (COMMAND& c : m.commands)
        {
            // A game orders its own side only; a hand-over is the host's to give.
            if (c.side != guest->side || c.kind == COMMAND_KIND::HAND_OVER)
            {
                ++figures.refusedCommands;
                trace("Network: refused a command of side " + std::to_string(guest->side) + " for side " +
                      std::to_string(c.side));
                continue;
            }
            // Kept until Gather has handled all waiting events, then moved into the frame it is
            // filling.
            gathered.push_back(std::move(c));
        }
        return;
    }
    if (inMatch && m.kind == MESSAGE_KIND::HASH)
    {
        Compare(*guest, m);
        return;
    }
    Leave(*guest, std::string("sent a message out of turn (kind ") + std::to_string(int(m.kind)) + ")");
}

void NET_HOST::Compare(GUEST& guest, const NET_MESSAGE& hash)
{
    ++figures.hashesCompared;
    // A frame count with no stored hash is treated as a difference, so OwnHash must have run for
    // that count before the guest's report is handled.
    const auto found = own.find(hash.frame);
    // The game times must agree in every bit, with no tolerance for rounding.
    const bool same = found != own.end() && found->second.second == hash.hash &&
                      std::bit_cast<uint64_t>(found->second.first) == std::bit_cast<uint64_t>(hash.gameTime);
    if (same) return;
    NET_MESSAGE end = NetMessage(MESSAGE_KIND::END);
    end.reason = uint8_t(ENDING::HASH_DIFFERS);
    end.gameTime = hash.gameTime;
    end.frame = hash.frame;
    // Must come before Leave, which drops the connection. Leave then queues the hand-over, and the
    // match goes on for the others.
    Send(link, guest.peer, end);
    Leave(guest, "differed from the host at game time " + Seconds(hash.gameTime) + " s");
}

NET_START NET_HOST::Start()
{
    started = true;
    start.setup.people = int32_t(people.size());
    // The people take the first sides: a side freed in the lobby is filled by renumbering.
    for (size_t i = 0; i < people.size(); ++i)
        if (people[i].side != int32_t(i))
        {
            for (GUEST& g : guests)
                if (g.side == people[i].side) g.side = int32_t(i);
            people[i].side = int32_t(i);
        }
    for (const GUEST& g : guests)
        if (g.side >= 0 && g.playing)
        {
            // Each game is told its side again, since the renumbering may have changed it. The
            // side and the new list both go out before START.
            NET_MESSAGE welcome = NetMessage(MESSAGE_KIND::WELCOME);
            welcome.side = g.side;
            Send(link, g.peer, welcome);
        }
    SendLobby();
    for (const GUEST& g : guests)
        if (g.side >= 0 && g.playing) Send(link, g.peer, StartMessage(start));
    link.Flush();
    return start;
}

// Appends to commands, so whatever the caller has already put there stays in front.
void NET_HOST::Gather(std::vector<COMMAND>& commands)
{
    NET_EVENT event;
    // Events are drained first, because a disconnection found here adds a hand-over that can still
    // go into this frame.
    while (link.Poll(event))
        Receive(event, true);
    commands.insert(commands.end(), std::make_move_iterator(gathered.begin()),
                    std::make_move_iterator(gathered.end()));
    gathered.clear();
    // Hand-overs follow the gathered commands, so the last orders a person sent come before the
    // computer player takes the side.
    for (int32_t side : handOvers)
    {
        COMMAND c;
        c.kind = COMMAND_KIND::HAND_OVER;
        c.side = side;
        // In a hand-over the type field carries the match's difficulty.
        c.type = start.difficulty;
        commands.push_back(c);
        if (sideLeft) sideLeft(side);
    }
    handOvers.clear();
}

void NET_HOST::SendFrame(uint64_t frame, float elapsed, const std::vector<COMMAND>& commands)
{
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::FRAME);
    m.frame = frame;
    m.elapsedBits = std::bit_cast<uint32_t>(elapsed);
    m.commands = commands;
    // Encoded once and sent to each guest as the same bytes.
    const std::vector<uint8_t> bytes = EncodeMessage(m);
    for (const GUEST& g : guests)
        if (g.side >= 0 && g.playing) link.Send(g.peer, bytes);
    link.Flush();
}

void NET_HOST::OwnHash(uint64_t frames, double gameTime, uint64_t hash)
{
    // Entries are not removed as the match goes on, so a guest that is far behind can still be
    // compared.
    own[frames] = {gameTime, hash};
}

void NET_HOST::End(uint64_t frames, double gameTime, ENDING why)
{
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::END);
    m.reason = uint8_t(why);
    m.gameTime = gameTime;
    m.frame = frames;
    for (GUEST& g : guests)
        if (g.side >= 0 && g.playing)
        {
            Send(link, g.peer, m);
            // With the flag cleared, a second call to End finds no guest left to send to.
            g.playing = false;
            link.Drop(g.peer);
        }
    // Each joined game has every frame before the link closes, however far behind it is: one that
    // stalled for seconds may still be catching up, for longer than the silence limit. One that went
    // silent is given up after the silence limit, by ENet.
    link.Linger();
}

NET_HOST_FIGURES NET_HOST::Figures() const
{
    NET_HOST_FIGURES f = figures;
    // The byte counts come from the link at the time of asking; the other figures are counted in
    // this class.
    f.bytesSent = link.BytesSent();
    f.bytesReceived = link.BytesReceived();
    return f;
}
