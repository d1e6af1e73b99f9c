// NET_PLAY: one game's run of a networked match frame by frame, the same in the game and the headless
// runner: the host runs a frame with its person's commands and the joined games' gathered after them, then
// sends it; a joined game runs a frame the host sent, exactly, after sending its person's commands on. Each
// records the replay as the single game does and takes the state hash every ten game seconds, which a
// joined game sends to the host and the host keeps to compare with theirs.
#pragma once

#include "app/replay.h"
#include "net/net_host.h"
#include "net/net_join.h"

#include <functional>
#include <string>

class NET_PLAY
{
  public:
    NET_PLAY(MATCH& match, REPLAY_WRITER* writer, std::function<void(const std::string&)> trace)
        : match(match), writer(writer), trace(std::move(trace))
    {
    }
    // The host's frame of elapsed seconds: match.commands holds its person's commands for it. True when
    // fewer than two sides are left.
    bool HostFrame(NET_HOST& host, float elapsed, const MATCH_HOOKS& hooks = {});
    // A joined game's turn: own goes to the host, then the host's frame, exactly. True when fewer than two
    // sides are left.
    bool JoinFrame(NET_JOIN& join, const NET_MESSAGE& frame, const MATCH_HOOKS& hooks = {});
    // A joined game's person's commands (match.commands) go to the host, whether a frame runs or not.
    void SendOwn(NET_JOIN& join);
    uint64_t Frames() const { return frames; }

  private:
    // Records the frame just run; true with hash when a state hash is due.
    bool Ran(float elapsed, uint64_t* hash);
    bool Over() const;

    MATCH& match;
    REPLAY_WRITER* writer; // null: not recorded
    std::function<void(const std::string&)> trace;
    uint64_t frames = 0;
    double nextHash = REPLAY_HASH_PERIOD;
};
