/*
 * Makes up one side's commands from a private generator, so the same seed and the same match
 * states give the same orders. Orders is called repeatedly and adds at most one command per call,
 * once game time reaches nextOrder. The count in given picks both the kind of command and the
 * turns on which a lie is told.
 */
#include "tools/sim/scripted_orders.h"

#include "objects/building.h"

// With no matching object it returns an id made of the team and 999, and draws nothing.
OBJECT_ID SCRIPTED_ORDERS::Any(const PLAYER& owner, bool building)
{
    std::vector<OBJECT_ID> ids;
    for (const auto& object : owner.objects)
        if (object->isBuilding == building) ids.push_back(object->id);
    return ids.empty() ? OBJECT_ID{owner.team, 999} : ids[size_t(Uniform(0, int32_t(ids.size()) - 1))];
}

// Picks from a square, not a circle, and doesn't clamp to the map.
MAP_POINT SCRIPTED_ORDERS::Near(MAP_POINT centre, int32_t reach)
{
    return {centre.x + Uniform(-reach, reach), centre.y + Uniform(-reach, reach)};
}

void SCRIPTED_ORDERS::Orders(const MATCH& match, std::vector<COMMAND>& out)
{
    if (match.gameTime < nextOrder || size_t(side) >= match.players.size()) return;
    // The next order falls due 0.5 to 1.5 game seconds from now.
    nextOrder = match.gameTime + 0.5 + Uniform(0, 100) / 100.0;
    const PLAYER& own = *match.players[size_t(side)];
    // Draws from one fewer than the players, then steps over its own side: with four players and
    // side 1, draws 0, 1, 2 become 0, 2, 3. Needs at least two players.
    int32_t other = Uniform(0, int32_t(match.players.size()) - 2);
    if (other >= side) ++other;
    const PLAYER& enemy = *match.players[size_t(other)];
    const bool stray = Uniform(0, 3) == 0;
    COMMAND c;
    // Lies fall on given 4, 9, 14, 19, whose remainders by 4 are 0, 1, 2, 3, so they reach each
    // kind.
    c.side = lies && given % 5 == 4 ? other : side;
    c.kind = COMMAND_KIND(given % 4);
    switch (c.kind)
    {
    case COMMAND_KIND::MOVE:
    case COMMAND_KIND::ATTACK:
        // A FARMER joins about one time in nine (1/6 times 2/3), other units two in three; the
        // list may stay empty.
        for (const auto& object : own.objects)
            if (!object->isBuilding && (object->type != FARMER || Uniform(0, 5) == 0) && Uniform(0, 2) > 0)
                c.units.push_back(object->id);
        if (stray) c.units.push_back(Any(enemy, false));
        c.object = stray ? Any(own, false) : Any(enemy, Uniform(0, 1) == 1);
        c.tile = Uniform(0, 9) == 0
                     ? MAP_POINT{Uniform(0, MATCH_MAP_SIZE - 1), Uniform(0, MATCH_MAP_SIZE - 1)}
                     : Near(own.homeTile, 20);
        break;
    case COMMAND_KIND::BUILD:
        c.object = stray ? Any(enemy, false) : Any(own, false);
        c.type = Uniform(0, 2);
        // If all twenty tries fail, the last tile is sent anyway.
        for (int tries = 0; tries < 20; ++tries)
        {
            c.tile = Near(own.homeTile, 12);
            if (CanPlaceBuilding(c.type, c.tile.x, c.tile.y, own.terrain)) break;
        }
        break;
    default:
        c.kind = COMMAND_KIND::TRAIN;
        c.object = stray ? Any(enemy, true) : Any(own, true);
        if (const MAPOBJECT* o = own.FindObject(c.object.serial)) c.type = o->type;
        break;
    }
    ++given;
    out.push_back(std::move(c));
}
