// The path search: best-first over the tile links, scored by steps taken, Manhattan distance left and the
// steepness of each tile entered. The open list (path_queue.h) picks the same tile a scan of an
// append-ordered list for the first lowest score would; only the tiles a search touches are set back for
// the next, so no search pays for clearing the map.
//
// The search loop is written once and built twice: with the neighbours scored one at a time, and with all
// eight scored in vector lanes inside a function built for AVX2, chosen when the processor has it. The
// lanes hold the same integer and float operations as the single scores, so the two agree bit for bit.
// Each is built again for searches that avoid units, so the common ones carry no occupant tests.
#include "terrain/path_scoring.h"
#include "terrain/terrain.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
// Calls step(std::integral_constant<int, k>{}) for each neighbour slot k of the sequence, in order.
template <class STEP, int... K> void ForEachSlot(std::integer_sequence<int, K...>, STEP step)
{
    (step(std::integral_constant<int, K>{}), ...);
}

#if defined(__x86_64__) || defined(__i386__)
#define VARDEK_WIDE_SCORING 1
// The compiler's own vector types: the same code becomes AVX2 inside a function built for it.
using LANES4 = int32_t __attribute__((vector_size(16)));
using LANES8 = int32_t __attribute__((vector_size(32)));
using FLOATS4 = float __attribute__((vector_size(16)));
using FLOATS8 = float __attribute__((vector_size(32)));

// The values of tile ci's eight neighbours, in slot order, from an array with a margin of columns + 4:
// slots 0–2 from the row above, 3 and 4 beside the tile, 5–7 from the row below, each part one load.
template <class FOUR, class EIGHT, class T>
[[gnu::always_inline]] inline void LoadNeighbours(const T* values, int32_t ci, int32_t columns, EIGHT& lanes)
{
    FOUR above, left, right, below;
    std::memcpy(&above, values + ci - columns - 1, sizeof above); // slots 0, 1, 2 and a spare
    std::memcpy(&left, values + ci - 4, sizeof left);             // slot 3 last
    std::memcpy(&right, values + ci + 1, sizeof right);           // slot 4 first
    std::memcpy(&below, values + ci + columns - 2, sizeof below); // a spare and slots 5, 6, 7
    const FOUR low = __builtin_shufflevector(above, left, 0, 1, 2, 7);
    const FOUR high = __builtin_shufflevector(right, below, 0, 5, 6, 7);
    lanes = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// What the lanes give each neighbour slot, worked out for all eight at once so that entering a tile only
// looks its values up.
struct NEIGHBOUR_LANES
{
    uint32_t bits[8];    // the score's bits
    uint32_t buckets[8]; // the score's bucket
    int32_t tiles[8];    // the neighbour's grid index
};

// Scores the eight neighbours of tile ci as the one-at-a-time search does, into lanes; returns bit k set
// where slot k's score is below the kept one and bit 8 + k where slot k's tile is untouched (whether the
// slot links a tile is left to the caller).
[[gnu::always_inline]] inline uint32_t ScoreNeighbours(const PATH_QUEUE::OPEN_LIST& open, int32_t ci,
                                                       int32_t columns, const LANES8& offsets,
                                                       int32_t towardX, int32_t towardY, int32_t steps,
                                                       NEIGHBOUR_LANES& lanes)
{
    constexpr LANES8 dx = {NEIGHBOUR_DX[0], NEIGHBOUR_DX[1], NEIGHBOUR_DX[2], NEIGHBOUR_DX[3],
                           NEIGHBOUR_DX[4], NEIGHBOUR_DX[5], NEIGHBOUR_DX[6], NEIGHBOUR_DX[7]};
    constexpr LANES8 dy = {NEIGHBOUR_DY[0], NEIGHBOUR_DY[1], NEIGHBOUR_DY[2], NEIGHBOUR_DY[3],
                           NEIGHBOUR_DY[4], NEIGHBOUR_DY[5], NEIGHBOUR_DY[6], NEIGHBOUR_DY[7]};
    const LANES8 x = towardX + dx, y = towardY + dy;
    const LANES8 whole = (x < 0 ? -x : x) + (y < 0 ? -y : y) + steps;
    FLOATS8 costTerms;
    LoadNeighbours<FLOATS4>(open.CostTerms(), ci, columns, costTerms);
    constexpr FLOATS8 stepLength = {2, 1, 2, 1, 1, 2, 1, 2}; // the Manhattan length of each slot's step
    const FLOATS8 score = __builtin_convertvector(whole, FLOATS8) + costTerms * stepLength;
    std::memcpy(lanes.bits, &score, sizeof score);
    const LANES8 buckets = __builtin_convertvector(score * PATH_QUEUE::BUCKETS_PER_SCORE, LANES8);
    std::memcpy(lanes.buckets, &buckets, sizeof buckets);
    const LANES8 tiles = ci + offsets;
    std::memcpy(lanes.tiles, &tiles, sizeof tiles);
    LANES8 kept;
    LoadNeighbours<LANES4>(reinterpret_cast<const int32_t*>(open.Kept()), ci, columns, kept);
    // Positive floats' bits compare as the floats do, and UNTOUCHED is above them all.
    constexpr LANES8 slotBits = {1, 2, 4, 8, 16, 32, 64, 128};
    constexpr int32_t untouched = PATH_QUEUE::UNTOUCHED;
    const LANES8 found = (((LANES8)score < kept) & slotBits) | ((kept == untouched) & (slotBits << 8));
    LANES4 bits =
        __builtin_shufflevector(found, found, 0, 1, 2, 3) | __builtin_shufflevector(found, found, 4, 5, 6, 7);
    bits |= __builtin_shufflevector(bits, bits, 2, 3, 0, 1);
    bits |= __builtin_shufflevector(bits, bits, 1, 0, 3, 2);
    return static_cast<uint32_t>(bits[0]);
}
#endif

// The search from start to goal; true when it reached the goal, whose parents then lead back to the start.
template <bool WIDE, bool AVOID_UNITS>
[[gnu::always_inline]] inline bool Search(PATH_QUEUE& search, const std::vector<MAP_TILE>& tiles,
                                          int32_t columns, int32_t startIndex, int32_t goalIndex,
                                          float startScore)
{
    const int32_t goalX = goalIndex % columns, goalY = goalIndex / columns;
    const int32_t offsets[8] = {-columns - 1, -columns, -columns + 1, -1, 1,
                                columns - 1,  columns,  columns + 1};
#ifdef VARDEK_WIDE_SCORING
    LANES8 offsetLanes;
    std::memcpy(&offsetLanes, offsets, sizeof offsetLanes);
#endif
    PATH_QUEUE::OPEN_LIST open(search);
    open.Enter(startIndex, startScore, 0, -1);
    for (;;)
    {
        if constexpr (AVOID_UNITS)
            if (open.Size() > 100) return false;
        const int32_t ci = open.PopMin();
        if (ci == goalIndex) return true;
        if (ci < 0) return false;
        // What the neighbours need of the expanded tile, copied out: offering may add buckets, which moves
        // the records.
        const int32_t steps = open[ci].steps + 1;
        const uint32_t neighbours = open[ci].links;
        const int32_t towardX = open[ci].x - goalX, towardY = open[ci].y - goalY;
#ifdef VARDEK_WIDE_SCORING
        if constexpr (WIDE)
        {
            NEIGHBOUR_LANES lanes;
            const uint32_t found =
                ScoreNeighbours(open, ci, columns, offsetLanes, towardX, towardY, steps, lanes);
            // New tiles take their entry orders in slot order, as one at a time; a better path to a
            // touched tile takes none, so those can come after.
            uint32_t fresh = found >> 8 & neighbours;
            uint32_t better = found & ~(found >> 8) & neighbours;
            for (; fresh; fresh &= fresh - 1)
            {
                const int k = std::countr_zero(fresh);
                const int32_t ni = lanes.tiles[k];
                if (AVOID_UNITS && tiles[ni].occupant) continue;
                open.Enter(ni, lanes.bits[k], lanes.buckets[k], steps, ci);
            }
            for (; better; better &= better - 1)
            {
                const int k = std::countr_zero(better);
                const int32_t ni = lanes.tiles[k];
                if (AVOID_UNITS && tiles[ni].occupant) continue;
                open.Better(ni, lanes.bits[k], lanes.buckets[k], steps, ci);
            }
            continue;
        }
#endif
        // The Manhattan distance left from each neighbour: its column's part plus its row's, indexed by
        // the slot's offset + 1.
        const int32_t distanceX[3] = {std::abs(towardX - 1), std::abs(towardX), std::abs(towardX + 1)};
        const int32_t distanceY[3] = {std::abs(towardY - 1), std::abs(towardY), std::abs(towardY + 1)};
        // Each slot is its own copy of the code, with its offsets as constants and its own branches, which
        // are predicted apart: the tile behind the walk seldom improves, the one ahead is usually new.
        const auto offerNeighbour = [&](auto slot)
        {
            constexpr int k = decltype(slot)::value;
            if (!(neighbours >> k & 1)) return;
            // Slot k always links the tile at offset k, so the neighbour's place is known without reading it.
            const int32_t ni = ci + offsets[k];
            if (AVOID_UNITS && tiles[ni].occupant) return;
            // Steps and distance are whole numbers well inside a float's exact range, so adding them as
            // integers gives the float sum bit for bit. A diagonal step counts the entered tile's cost
            // twice: the Manhattan length of the step.
            const int32_t distance = distanceX[NEIGHBOUR_DX[k] + 1] + distanceY[NEIGHBOUR_DY[k] + 1];
            constexpr float stepLength = NEIGHBOUR_DX[k] && NEIGHBOUR_DY[k] ? 2.0f : 1.0f;
            const float score = static_cast<float>(distance + steps) + open.CostTerms()[ni] * stepLength;
            open.Offer(ni, score, steps, ci);
        };
        ForEachSlot(std::make_integer_sequence<int, 8>{}, offerNeighbour);
    }
}

bool SearchOneAtATime(PATH_QUEUE& search, const std::vector<MAP_TILE>& tiles, int32_t columns,
                      int32_t startIndex, int32_t goalIndex, float startScore, bool avoidUnits)
{
    return avoidUnits ? Search<false, true>(search, tiles, columns, startIndex, goalIndex, startScore)
                      : Search<false, false>(search, tiles, columns, startIndex, goalIndex, startScore);
}

#ifdef VARDEK_WIDE_SCORING
[[gnu::target("avx2")]] bool SearchEightAtOnce(PATH_QUEUE& search, const std::vector<MAP_TILE>& tiles,
                                               int32_t columns, int32_t startIndex, int32_t goalIndex,
                                               float startScore, bool avoidUnits)
{
    return avoidUnits ? Search<true, true>(search, tiles, columns, startIndex, goalIndex, startScore)
                      : Search<true, false>(search, tiles, columns, startIndex, goalIndex, startScore);
}
#endif

PATH_SCORING scoring = FastestPathScoring();
} // namespace

PATH_SCORING FastestPathScoring()
{
#ifdef VARDEK_WIDE_SCORING
    // May run before the library's own start-up code has filled in what the processor has.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return PATH_SCORING::EIGHT_AT_ONCE;
#endif
    return PATH_SCORING::ONE_AT_A_TIME;
}

PATH_SCORING SetPathScoring(PATH_SCORING wanted)
{
    scoring = wanted == PATH_SCORING::EIGHT_AT_ONCE ? FastestPathScoring() : PATH_SCORING::ONE_AT_A_TIME;
    return scoring;
}

std::vector<MAP_POINT> TERRAIN::FindPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY,
                                         bool avoidUnits, const MAPOBJECT* unit)
{
    if (!IsInside(startX, startY) || !IsInside(goalX, goalY)) return {};
    if (startX == goalX && startY == goalY) return {};
    MAP_TILE* start = GetTile(startX, startY);
    MAP_TILE* goal = GetTile(goalX, goalY);
    if (!start || !goal || !start->walkable || !goal->walkable) return {};
    if (start->region != goal->region) return {};

    if (avoidUnits && goal->occupant)
    {
        MAP_POINT free = FindFreeTile(goalX, goalY, startX, startY);
        goalX = free.x, goalY = free.y;
        goal = GetTile(goalX, goalY);
    }
    if (avoidUnits && ManhattanDistance(startX, startY, goalX, goalY) < 10.0f &&
        !CanReachFrom(unit, startX, startY, goalX, goalY))
        return {};

    if (!search.Fits(tiles.size(), columns))
        for (size_t i = 0; i < tiles.size(); ++i)
            CopyForSearch(i);
    const int32_t goalIndex = goalX + goalY * columns;
    const int32_t startIndex = startX + startY * columns;
    const bool remember = rememberPlainPaths && !avoidUnits;
    if (remember)
    {
        if (plainPathsScoring != static_cast<int>(scoring))
        {
            plainPaths.Forget();
            plainPathsScoring = static_cast<int>(scoring);
        }
        if (const std::vector<MAP_POINT>* known = plainPaths.Find(startIndex, goalIndex)) return *known;
    }
    std::vector<MAP_POINT> path = SearchPath(startX, startY, goalX, goalY, avoidUnits);
    if (remember) plainPaths.Keep(startIndex, goalIndex, path);
    return path;
}

std::vector<MAP_POINT> TERRAIN::SearchPath(int32_t startX, int32_t startY, int32_t goalX, int32_t goalY,
                                           bool avoidUnits)
{
    const int32_t goalIndex = goalX + goalY * columns;
    const int32_t startIndex = startX + startY * columns;
    const float startScore = ManhattanDistance(startX, startY, goalX, goalY);
#ifdef VARDEK_WIDE_SCORING
    const bool found =
        scoring == PATH_SCORING::EIGHT_AT_ONCE
            ? SearchEightAtOnce(search, tiles, columns, startIndex, goalIndex, startScore, avoidUnits)
            : SearchOneAtATime(search, tiles, columns, startIndex, goalIndex, startScore, avoidUnits);
#else
    const bool found =
        SearchOneAtATime(search, tiles, columns, startIndex, goalIndex, startScore, avoidUnits);
#endif
    if (!found) return {};
    // The parent chain is walked twice, to count and then to fill, instead of gathering it goal first in
    // a growing list and turning that round. A goal moved onto the start tile by FindFreeTile has no chain;
    // the path is then that tile.
    size_t length = 0;
    for (int32_t t = goalIndex; t >= 0 && t != startIndex; t = search[t].parent)
        if (++length > 500) return {};
    std::vector<MAP_POINT> path(std::max<size_t>(length, 1), MAP_POINT{goalX, goalY});
    size_t at = length;
    for (int32_t t = goalIndex; t >= 0 && t != startIndex; t = search[t].parent)
        path[--at] = {search[t].x, search[t].y};
    return path;
}
