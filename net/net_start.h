// NET_START: what every game of a networked match starts it from, as the host's START message carries it:
// the seed, the match setup with its people, and the computer sides' difficulty (a setting of the host's
// that the joined games take for the match).
#pragma once

#include "app/match.h"
#include "net/message.h"

struct NET_START
{
    uint32_t seed = 0;
    MATCH_SETUP setup;
    int32_t difficulty = 1;
    bool operator==(const NET_START&) const = default;
};

inline NET_MESSAGE StartMessage(const NET_START& start)
{
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::START);
    m.seed = start.seed;
    m.sides = start.setup.sides, m.unitLimit = start.setup.unitLimit, m.growth = start.setup.growth;
    m.difficulty = start.difficulty, m.people = start.setup.people;
    return m;
}

inline NET_START StartOf(const NET_MESSAGE& m)
{
    return {m.seed, {m.sides, m.unitLimit, m.growth, false, m.people}, m.difficulty};
}
