// The open list's loop check on its own, fed offers in any order the list allows (it does not know how
// the scores were made): an expanded tile must never take a parent that descends from it, however its
// steps have moved since it was expanded.
#include "terrain/path_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One call on the list: enter a fresh tile, offer a better path to a touched one, or pop (the tile the
// pop must give).
struct OPERATION
{
    enum
    {
        ENTER,
        BETTER,
        POP
    } kind;
    int32_t tile;
    float score = 0;
    int32_t steps = 0, parent = -1;
};

constexpr OPERATION Enter(int32_t tile, float score, int32_t steps, int32_t parent)
{
    return {OPERATION::ENTER, tile, score, steps, parent};
}
constexpr OPERATION Better(int32_t tile, float score, int32_t steps, int32_t parent)
{
    return {OPERATION::BETTER, tile, score, steps, parent};
}
constexpr OPERATION Pop(int32_t tile)
{
    return {OPERATION::POP, tile};
}
} // namespace

// Tile 0 is the start; tile 1 is expanded with one step and gets a child 3, then a straight step from
// tile 2 (or 4) gives it a lower score with more steps. Afterwards tile 1 has no more steps than its
// descendants just below it, and one of those offers it a still lower score: taking it would close the
// chain into a loop.
TEST(PathQueue, AnExpandedTileNeverTakesADescendantAsParentAfterItsStepsRose)
{
    const struct
    {
        const char* name;
        std::vector<OPERATION> operations;
        int32_t parentOfTile1; // what tile 1 keeps
    } cases[] = {
        {"risen by one, offered back by its child",
         {Enter(0, 10, 0, -1), Pop(0), Enter(1, 11, 1, 0), Enter(2, 12, 1, 0), Pop(1), Enter(3, 13, 2, 1),
          Pop(2), Better(1, 10.5f, 2, 2), Pop(3), Better(1, 10.25f, 3, 3)},
         2},
        {"risen by two, offered back by its grandchild",
         {Enter(0, 10, 0, -1), Pop(0), Enter(1, 11, 1, 0), Enter(2, 12, 1, 0), Pop(1), Enter(3, 13, 2, 1),
          Pop(2), Enter(4, 12.5f, 2, 2), Pop(4), Better(1, 10.5f, 3, 4), Pop(3), Enter(5, 14, 3, 3), Pop(5),
          Better(1, 10.25f, 4, 5)},
         4},
        {"risen by two and fallen again, offered back by its grandchild",
         {Enter(0, 10, 0, -1), Pop(0), Enter(1, 11, 1, 0), Enter(2, 12, 1, 0), Pop(1), Enter(3, 13, 2, 1),
          Pop(2), Enter(4, 12.5f, 2, 2), Pop(4), Better(1, 10.5f, 3, 4), Better(1, 10.4f, 1, 0), Pop(3),
          Enter(5, 14, 3, 3), Pop(5), Better(1, 10.25f, 4, 5)},
         0},
    };
    for (const auto& c : cases)
    {
        PATH_QUEUE queue;
        queue.Resize(6, 3);
        PATH_QUEUE::OPEN_LIST open(queue);
        for (const OPERATION& o : c.operations)
        {
            if (o.kind == OPERATION::ENTER) open.Enter(o.tile, o.score, o.steps, o.parent);
            if (o.kind == OPERATION::BETTER) open.Better(o.tile, o.score, o.steps, o.parent);
            if (o.kind == OPERATION::POP)
            {
                ASSERT_EQ(open.PopMin(), o.tile) << c.name;
            }
        }
        EXPECT_EQ(open[1].parent, c.parentOfTile1) << c.name;
        for (const OPERATION& o : c.operations)
        {
            if (o.kind != OPERATION::ENTER) continue;
            int32_t t = o.tile, hops = 0;
            while (t > 0 && hops++ < 6)
                t = open[t].parent;
            EXPECT_EQ(t, 0) << c.name << ": tile " << o.tile << " does not lead back to the start";
        }
    }
}
