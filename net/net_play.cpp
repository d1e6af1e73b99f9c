/*
 * The host and a joined game both run a frame through match.Update and then Ran, which counts and
 * records it. They differ in where the commands come from and where the hash goes. The count rises
 * before it is used, so the first frame is number 1.
 */
#include "net/net_play.h"

#include "app/state_hash.h"

#include <bit>

bool NET_PLAY::Ran(float elapsed, uint64_t* hash)
{
    ++frames;
    std::string error;
    if (writer && writer->IsOpen() && !writer->Frame(elapsed, match, error))
        trace("Replay not recorded: " + error);
    const bool due = match.gameTime >= nextHash;
    if (due)
    {
        *hash = StateHash(match);
        // A long frame gives one hash, not several: with a period of 10, going from 9 to 31 moves
        // nextHash from 10 to 40.
        while (nextHash <= match.gameTime)
            nextHash += REPLAY_HASH_PERIOD;
    }
    return due;
}

bool NET_PLAY::HostFrame(NET_HOST& host, float elapsed, const MATCH_HOOKS& hooks)
{
    host.Gather(match.commands);
    match.Update(elapsed, hooks);
    uint64_t hash = 0;
    // The host's hash is in place before the frame goes out, so no joined game's can come before it.
    if (Ran(elapsed, &hash)) host.OwnHash(frames, match.gameTime, hash);
    host.SendFrame(frames, elapsed, match.frameCommands);
    return Over();
}

void NET_PLAY::SendOwn(NET_JOIN& join)
{
    join.SendCommands(match.commands);
    match.commands.clear();
}

bool NET_PLAY::JoinFrame(NET_JOIN& join, const NET_MESSAGE& frame, const MATCH_HOOKS& hooks)
{
    // This must come first, because the host's commands then replace whatever match.commands
    // holds.
    SendOwn(join);
    match.commands = frame.commands;
    const float elapsed = std::bit_cast<float>(frame.elapsedBits);
    match.Update(elapsed, hooks);
    uint64_t hash = 0;
    if (Ran(elapsed, &hash)) join.SendHash(frames, match.gameTime, hash);
    return Over();
}

bool NET_PLAY::Over() const
{
    int32_t alive = 0;
    for (const auto& side : match.players)
        alive += side->IsAlive() ? 1 : 0;
    return alive < 2;
}
