// NET_JOIN: a joined game's side of a networked match. It says hello with its program version and its
// person's name, learns its side and who else plays while the host's lobby is open, and takes the start
// when the host gives it. Then it sends its person's commands to the host and runs exactly the host's
// frames, in order, as they arrive: it never runs a frame of its own, so it stays behind the host by the
// latency and never guesses. It sends its state hash every ten game seconds, and learns from the host
// when the match is over for it (over, or its state differed) or finds the host gone.
#pragma once

#include "net/net_link.h"
#include "net/net_start.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

enum class JOIN_STATE
{
    CONNECTING, // waiting for the host's answer
    LOBBY,      // welcomed, waiting for the start
    PLAYING,    // started: frames come
    REFUSED,    // the host refused it (refusal, hostProgram)
    ENDED,      // the host ended the match for this game (ending, endTime, endFrames)
    HOST_GONE,  // the host disconnected or went silent
};

class NET_JOIN
{
  public:
    explicit NET_JOIN(std::function<void(const std::string&)> trace);

    // Starts connecting to host:port; false with error when the address is no good.
    bool Connect(const std::string& host, uint16_t port, const std::string& name, std::string& error);
    // Takes what has come; call each frame, before NextFrame.
    void Service(uint32_t waitMs = 0);
    JOIN_STATE State() const { return state; }
    int32_t Side() const { return side; }
    const std::vector<LOBBY_ENTRY>& People() const { return people; }
    const NET_START& Start() const { return start; }
    // The next of the host's frames not yet run, if one has come; every frame the host sent before the
    // match ended for this game comes out before the state says so.
    bool NextFrame(NET_MESSAGE& frame);
    size_t FramesWaiting() const { return frames.size(); }
    void SendCommands(const std::vector<COMMAND>& commands);
    void SendHash(uint64_t frames, double gameTime, uint64_t hash);
    // Leaves the match (the host hands the side over) after what is queued has gone.
    void Leave();

    REFUSAL refusal = REFUSAL::PROGRAM_VERSION;
    std::string hostProgram; // the host's program version, when refused for it
    uint16_t hostProtocol = NET_PROTOCOL;
    ENDING ending = ENDING::OVER;
    double endTime = 0;     // the game time the match ended at for this game
    uint64_t endFrames = 0; // frames the host sent in all (over) or that were run (differed)
    NET_LINK& Link() { return link; }

  private:
    void Receive(const NET_EVENT& event);
    void Fail(const std::string& why);

    std::function<void(const std::string&)> trace;
    NET_LINK link;
    JOIN_STATE state = JOIN_STATE::CONNECTING;
    JOIN_STATE pendingEnd = JOIN_STATE::PLAYING; // the end, held until the frames before it are run
    std::string name;
    int32_t side = -1;
    std::vector<LOBBY_ENTRY> people;
    NET_START start;
    std::deque<NET_MESSAGE> frames;
    uint64_t lastFrame = 0; // the number of the last frame received
};
