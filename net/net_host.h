// NET_HOST: the hosting game's side of a networked match, and its one sequencer. In the lobby it takes
// joining games of its own program version, gives each the next side and tells them all who plays;
// refused ones are told why. Once started, each frame the host runs gathers what came since the last
// (the joined people's commands, each for the sender's own side only, and a hand-over to a computer
// player for each side whose game has left or gone silent), then sends the frame it ran, with its elapsed
// time and every side's commands, to every joined game. The joined games' state hashes are compared with
// the host's own at the same frame; a game that differs is told so with the game time and leaves the match,
// its side taken over like a game that left. Bad bytes from a peer drop that peer with one trace line.
#pragma once

#include "net/net_link.h"
#include "net/net_start.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct NET_HOST_FIGURES
{
    int64_t refusedCommands = 0; // commands for a side that was not the sender's
    int64_t hashesCompared = 0;
    uint64_t bytesSent = 0, bytesReceived = 0;
};

class NET_HOST
{
  public:
    // trace gets every trace line (the game's log, the runner's stderr); sideLeft each side whose game
    // has left, as its hand-over is gathered (the game shows it).
    NET_HOST(std::function<void(const std::string&)> trace, std::function<void(int32_t side)> sideLeft);

    // Listens on address:port (0: a port the system picks) for a match of start's sides, the host side 0.
    bool Listen(const std::string& address, uint16_t port, const NET_START& start, std::string& error);
    uint16_t Port() const { return link.Port(); }
    // The lobby: answers joining games; true when the people list changed.
    bool ServiceLobby();
    // The people so far, the host first: side and name.
    const std::vector<LOBBY_ENTRY>& People() const { return people; }
    void SetHostName(const std::string& name);
    // Starts the match for the people in the lobby; the start to run it from (people counted in).
    NET_START Start();
    // What the joined games sent since the last frame, appended after commands (the host's own).
    void Gather(std::vector<COMMAND>& commands);
    // The frame the host has just run: frame number (from 1), elapsed and the commands it carried out.
    void SendFrame(uint64_t frame, float elapsed, const std::vector<COMMAND>& commands);
    // The host's own state hash after frames; joined games' hashes for that frame are compared with it.
    void OwnHash(uint64_t frames, double gameTime, uint64_t hash);
    // The match is over after frames: the joined games are told and the link emptied.
    void End(uint64_t frames, double gameTime, ENDING why = ENDING::OVER);
    NET_HOST_FIGURES Figures() const;
    NET_LINK& Link() { return link; }

  private:
    struct GUEST
    {
        int32_t peer = -1;
        int32_t side = -1; // −1 until welcomed
        std::string name;
        bool playing = true; // false once it left, went silent, differed or was dropped
    };
    GUEST* GuestOf(int32_t peer);
    void Receive(const NET_EVENT& event, bool inMatch);
    void Leave(GUEST& guest, const std::string& why);
    void Compare(GUEST& guest, const NET_MESSAGE& hash);
    void SendLobby();

    std::function<void(const std::string&)> trace;
    std::function<void(int32_t)> sideLeft;
    NET_LINK link;
    NET_START start;
    bool started = false;
    std::vector<GUEST> guests;
    std::vector<LOBBY_ENTRY> people;
    std::vector<COMMAND> gathered;                       // the joined games', since the last frame
    std::vector<int32_t> handOvers;                      // sides to give to a computer player next frame
    std::map<uint64_t, std::pair<double, uint64_t>> own; // frames → game time and hash
    NET_HOST_FIGURES figures;
};
