/*
 * Events from the link become changes of state and a queue of frames, which the caller takes out
 * one at a time. An end is first held in pendingEnd, where PLAYING means that none has come, and
 * reaches state only once the queue is empty or a differing hash makes the queued frames useless.
 * Service therefore has to run before NextFrame, and after pendingEnd is set it polls the link no
 * more.
 */
#include "net/net_join.h"

#include "app/replay.h"

NET_JOIN::NET_JOIN(std::function<void(const std::string&)> trace_) : trace(std::move(trace_)) {}

bool NET_JOIN::Connect(const std::string& host, uint16_t port, const std::string& name_, std::string& error)
{
    name = NameOf(name_);
    return link.Connect(host, port, error);
}

// why continues a sentence that begins with "the host". Drop brings no GONE event, so the end has
// to be set here; frames already queued can still be run.
void NET_JOIN::Fail(const std::string& why)
{
    trace("Network: the host " + why + "; the match ends here");
    link.Drop(0);
    pendingEnd = JOIN_STATE::HOST_GONE;
}

void NET_JOIN::Receive(const NET_EVENT& event)
{
    if (event.type == NET_EVENT::CONNECTED)
    {
        NET_MESSAGE hello = NetMessage(MESSAGE_KIND::HELLO);
        hello.program = PROGRAM_VERSION;
        hello.name = name;
        link.Send(0, EncodeMessage(hello));
        link.Flush();
        return;
    }
    if (event.type == NET_EVENT::GONE)
    {
        if (pendingEnd == JOIN_STATE::PLAYING)
        {
            trace(state == JOIN_STATE::CONNECTING ? "Network: the host did not answer"
                                                  : "Network: the host disconnected or went silent");
            pendingEnd = JOIN_STATE::HOST_GONE;
        }
        return;
    }
    NET_MESSAGE m;
    uint16_t version = 0;
    std::string error;
    const DECODED decoded = DecodeMessage(event.bytes.data(), event.bytes.size(), m, version, error);
    // Another protocol is a refusal only while connecting; after the welcome such a message goes
    // to Fail like one that cannot be decoded.
    if (decoded == DECODED::OTHER_VERSION && state == JOIN_STATE::CONNECTING)
    {
        // A host of another protocol: its refusal cannot be read, but its header says the version.
        hostProtocol = version;
        refusal = REFUSAL::PROGRAM_VERSION;
        trace("Network: refused: " + error);
        link.Drop(0);
        pendingEnd = JOIN_STATE::REFUSED;
        return;
    }
    if (decoded != DECODED::GOOD)
    {
        Fail("sent " + error);
        return;
    }
    // A case that returns has accepted its message; one that breaks reaches the Fail at the
    // bottom, which ends the match.
    switch (m.kind)
    {
    case MESSAGE_KIND::REFUSE:
        if (state != JOIN_STATE::CONNECTING) break;
        refusal = REFUSAL(m.reason);
        hostProgram = m.program;
        trace("Network: the host (version " + m.program + ") refused this game (" + PROGRAM_VERSION + ")");
        link.Drop(0);
        pendingEnd = JOIN_STATE::REFUSED;
        return;
    case MESSAGE_KIND::WELCOME:
        if (state == JOIN_STATE::PLAYING) break;
        side = m.side;
        state = JOIN_STATE::LOBBY;
        return;
    case MESSAGE_KIND::LOBBY:
        if (state != JOIN_STATE::LOBBY) break;
        people = m.lobby;
        return;
    case MESSAGE_KIND::START:
        // Sides count from 0, so with two people side 1 can start and side 2 cannot.
        if (state != JOIN_STATE::LOBBY || side >= m.people) break;
        start = StartOf(m);
        state = JOIN_STATE::PLAYING;
        return;
    case MESSAGE_KIND::FRAME:
        // lastFrame starts at 0, so the first frame must be number 1, and after 41 only 42 is
        // taken. Running past a gap or a repeat would put this game's state out of step with the
        // host's.
        if (state != JOIN_STATE::PLAYING || m.frame != lastFrame + 1) break;
        lastFrame = m.frame;
        frames.push_back(std::move(m));
        return;
    case MESSAGE_KIND::END:
        if (state != JOIN_STATE::PLAYING) break;
        ending = ENDING(m.reason);
        endTime = m.gameTime;
        endFrames = m.frame;
        pendingEnd = JOIN_STATE::ENDED;
        link.Drop(0);
        return;
    default:
        break;
    }
    Fail("sent a message out of turn (kind " + std::to_string(int(m.kind)) + ")");
}

void NET_JOIN::Service(uint32_t waitMs)
{
    NET_EVENT event;
    // Only the first event is waited for; those behind it are taken without waiting.
    while (pendingEnd == JOIN_STATE::PLAYING && link.Poll(event, waitMs))
        Receive(event), waitMs = 0;
    // What the host sent before the end is run first; a match that differed ends at once.
    const bool differed = pendingEnd == JOIN_STATE::ENDED && ending == ENDING::HASH_DIFFERS;
    if (pendingEnd != JOIN_STATE::PLAYING && (frames.empty() || differed))
    {
        state = pendingEnd;
        frames.clear();
    }
}

bool NET_JOIN::NextFrame(NET_MESSAGE& frame)
{
    if (state != JOIN_STATE::PLAYING || frames.empty()) return false;
    if (pendingEnd == JOIN_STATE::ENDED && ending == ENDING::HASH_DIFFERS) return false;
    frame = std::move(frames.front());
    frames.pop_front();
    // The state changes as the last frame is handed out, before the caller has run it, so
    // SendCommands drops any commands given while that frame runs.
    if (frames.empty() && pendingEnd != JOIN_STATE::PLAYING) state = pendingEnd;
    return true;
}

void NET_JOIN::SendCommands(const std::vector<COMMAND>& commands)
{
    if (commands.empty() || state != JOIN_STATE::PLAYING || pendingEnd != JOIN_STATE::PLAYING) return;
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::COMMANDS);
    m.commands = commands;
    link.Send(0, EncodeMessage(m));
    link.Flush();
}

void NET_JOIN::SendHash(uint64_t frames_, double gameTime, uint64_t hash)
{
    if (pendingEnd != JOIN_STATE::PLAYING) return;
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::HASH);
    m.frame = frames_;
    m.gameTime = gameTime;
    m.hash = hash;
    link.Send(0, EncodeMessage(m));
    link.Flush();
}

void NET_JOIN::Leave()
{
    link.Drop(0);
    // Until the host has this game's goodbye: a joined game whose match is over answers the host no
    // more, so the host, which may still be resending what it thinks lost, would otherwise wait out its
    // silence limit for an answer.
    link.Linger(1000, true);
}
