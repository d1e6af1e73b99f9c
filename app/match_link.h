// MATCH_LINK: a networked match as the application sees it, handed to it by the program's entry point
// (the network code lives in net/, which the application does not include). In the lobby the link says who
// has come and when the match starts; in the match it runs the frames due (the host its own, a joined game
// the host's, several or none in one update) and records them; the lines it gives are shown to the player.
#pragma once

#include "app/match.h"
#include "app/replay.h"

#include <cstdint>
#include <string>
#include <vector>

// What a networked match is started from on this game.
struct LINK_START
{
    uint32_t seed = 0;
    MATCH_SETUP setup;
    int32_t difficulty = 1; // the computer sides', the host's setting
    int32_t side = 0;       // the side this game's person plays
};

struct LINK_PERSON
{
    int32_t side = 0;
    std::string name;
};

class MATCH_LINK
{
  public:
    virtual ~MATCH_LINK() = default;
    virtual bool IsHost() const = 0;
    // The lobby's turn: true once the match starts, with start set.
    virtual bool Lobby(LINK_START& start) = 0;
    virtual std::vector<LINK_PERSON> People() const = 0;
    // The host's person clicked start.
    virtual void Start() = 0;
    // The match's turn of elapsed seconds, match.commands holding this game's person's commands: runs
    // the frames due with hooks (a joined game that has none runs only the hooks, so the view and the
    // controls never freeze), recording each into writer. True when the match is over for this game.
    virtual bool Play(MATCH& match, float elapsed, const MATCH_HOOKS& hooks, REPLAY_WRITER& writer) = 0;
    // A line for the player now (Shift-JIS), or empty: waiting for the host, a side taken over, the host
    // gone, a refusal with the versions, a state that differed with its game time.
    virtual std::string Notice() const = 0;
    // The link has ended (host gone, refused, differed, or the match over); Notice says why.
    virtual bool Ended() const = 0;
    // This game leaves: the match ended here (surrender, the menu) or the game closes.
    virtual void Leave() = 0;
};
