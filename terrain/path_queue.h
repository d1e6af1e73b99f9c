// The path search's per-tile records and its open list. The search always expands the open tile with the
// lowest score and, among equal scores, the one that entered the list first: each tile's key holds the
// score's bits above its entry order, so that order is one integer comparison (scores are positive floats,
// whose bits sort as the floats do).
//
// Open tiles sit in buckets a sixteenth of a score unit wide: the lowest non-empty bucket holds the lowest
// key, and only its few entries are compared. A tile whose score drops moves to its new bucket and keeps
// its entry order, so the choice is the one a scan of the whole append-ordered list would make. Each
// bucket is a circular list threaded through the tiles' list nodes, closed by a sentinel node of its own
// after the tiles', so linking and unlinking never ask whether a neighbour is a list end. A closed tile's
// next link is itself: that is how it is told from an open one (the other link then keeps the steps it
// was expanded with). The links are the nodes' byte offsets from the first, so following one is a single
// load: an index would first have to be scaled by the node's size, on the critical path of every step
// along a list. The nodes hold the two links alone and the keys sit in an array of the same stride beside
// them, so the lists, their sentinels (a bucket now costs 8 bytes, not a whole record) and the keys a pop
// compares are dense in memory, and a bucket's entries share cache lines.
//
// Two per-tile values sit apart from the records, in plain arrays with a margin of more than a row on
// both sides: the cost term and the score bits of the path kept to the tile. The search reads them for
// all eight neighbours of a tile at once, as a few whole loads of the rows above, beside and below, where
// the margin keeps the loads of edge tiles inside the array (the links say which lanes are real). Only
// the tiles a search touched are set back for the next one.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SEARCH_TILE
{
    // The tile, copied by BuildTiles and Relink.
    int16_t x, y;  // the tile's column and row, so the search never divides its index (maps are far
                   // narrower than 32,768 tiles)
    uint8_t links; // bit k set where the tile's neighbours[k] is non-null
    // The current search's path to the tile, meaningful once it has touched the tile (kept bits below
    // UNTOUCHED).
    int32_t steps;  // steps from the start
    int32_t parent; // grid index of the predecessor, −1 none
};

class PATH_QUEUE
{
  public:
    // The score bits kept for a tile no search has touched: above those of every finite positive float,
    // and positive as a signed integer too, so one signed comparison of eight lanes tells better paths.
    static constexpr uint32_t UNTOUCHED = 0x7fffffff;

    // Fresh records (all fields 0, cost terms 0) for a grid of tileCount tiles in rows of `columns`; the
    // queue is empty.
    void Resize(size_t tileCount, int32_t columns);
    bool Fits(size_t tiles, int32_t rowLength) const { return tiles == tileCount && rowLength == columns; }
    SEARCH_TILE& operator[](int32_t tile) { return records[tile]; }
    // 5 × the tile's cost: what entering it by a straight step adds; a diagonal step, twice.
    float& CostTerm(int32_t tile) { return costTerms[margin + tile]; }

    // Buckets b hold scores in [b / 16, (b + 1) / 16).
    static constexpr float BUCKETS_PER_SCORE = 16.0f;

    class OPEN_LIST;

  private:
    // Sets back what the last search touched: the queue is empty and every tile counts as untouched.
    void Reset();
    void AddBuckets(uint32_t bucket);

    // A tile's links in its bucket's list, apart from its record so that the lists and their sentinels
    // are dense in memory.
    struct NODE
    {
        uint32_t next; // byte offsets of nodes: the neighbours in the list; the node itself once closed
        uint32_t previous;
    };

    std::vector<SEARCH_TILE> records;
    std::vector<NODE> nodes;      // the tiles', then one sentinel per bucket
    std::vector<uint64_t> keys;   // the tiles' keys: score bits << 32 | entry order
    std::vector<float> costTerms; // margin, the tiles' cost terms, margin
    std::vector<uint32_t> kept;   // margin, the score bits of each tile's kept path, margin
    std::vector<int32_t> touched; // the tiles the last search touched, in entry order
    size_t margin = 0;            // columns + 4: the farthest a neighbour load reaches past a tile
    int32_t columns = 0;
    std::vector<uint64_t> used; // bit per bucket: set when something was linked in since it last
                                // showed empty (PopMin clears the bits of buckets left empty); then
                                // a word whose first bit, always set, is the stop mark
    size_t tileCount = 0;
    uint32_t bucketCount = 0;  // a multiple of 64: whole words of used bits
    uint32_t touchedCount = 0; // how many tiles the last search touched
};

// One search's open list, made on the stack over the queue for that search. It works on its own copies of
// the queue's pointers and counters, which the compiler keeps in registers: it must reload the queue's
// own members after every store through a record, which it cannot prove leaves them alone. When it goes,
// it leaves the queue what the next search's reset needs.
class PATH_QUEUE::OPEN_LIST
{
  public:
    explicit OPEN_LIST(PATH_QUEUE& queue) : queue(queue)
    {
        queue.Reset();
        Attach();
    }
    ~OPEN_LIST() { queue.touchedCount = nextOrder; }
    OPEN_LIST(const OPEN_LIST&) = delete;
    OPEN_LIST& operator=(const OPEN_LIST&) = delete;

    const SEARCH_TILE& operator[](int32_t tile) const { return records[tile]; }
    // The tiles' cost terms and kept score bits, indexed by tile; valid from −(columns + 4) to
    // tileCount + columns + 4, where the margins hold cost 0 and UNTOUCHED.
    const float* CostTerms() const { return costTerms; }
    const uint32_t* Kept() const { return kept; }

    // Queued tiles. Only the searches that look at it pay for counting: otherwise the compiler drops the
    // count, since an empty list shows at the stop mark past the last bucket.
    uint32_t Size() const { return count; }

    // A path of that score (positive), steps and parent reaches the tile. It is kept if it is the first
    // path to the tile in this search (the tile then joins the list) or scores lower than the kept one; a
    // closed tile takes the better path too but is not queued again, unless the path runs through the
    // tile itself.
    [[gnu::always_inline]] void Offer(int32_t tile, float score, int32_t steps, int32_t parent)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(score);
        if (bits >= kept[tile]) return;
        if (kept[tile] == UNTOUCHED)
            Enter(tile, score, steps, parent);
        else
            Better(tile, score, steps, parent);
    }
    // The two cases of Offer, for a caller that knows which applies. Enter: the first path to a tile the
    // search has not touched.
    [[gnu::always_inline]] void Enter(int32_t tile, float score, int32_t steps, int32_t parent)
    {
        Enter(tile, std::bit_cast<uint32_t>(score), Bucket(score), steps, parent);
    }
    // Enter and Better also come with the score's bits and bucket (Bucket) worked out by the caller.
    [[gnu::always_inline]] void Enter(int32_t tile, uint32_t bits, uint32_t bucket, int32_t steps,
                                      int32_t parent)
    {
        const uint32_t link = static_cast<uint32_t>(tile) * NODE_SIZE;
        kept[tile] = bits;
        touched[nextOrder] = tile;
        KeyAt(link) = uint64_t{bits} << 32 | nextOrder++;
        records[tile].steps = steps;
        records[tile].parent = parent;
        ++count;
        Insert(link, bucket);
    }
    // Better: a path to a touched tile that scores lower than the kept one.
    [[gnu::always_inline]] void Better(int32_t tile, float score, int32_t steps, int32_t parent)
    {
        Better(tile, std::bit_cast<uint32_t>(score), Bucket(score), steps, parent);
    }
    [[gnu::always_inline]] void Better(int32_t tile, uint32_t bits, uint32_t bucket, int32_t steps,
                                       int32_t parent)
    {
        const uint32_t link = static_cast<uint32_t>(tile) * NODE_SIZE;
        NODE& node = At(link);
        SEARCH_TILE& record = records[tile];
        const bool closed = node.next == link;
        if (closed)
        {
            // An expanded tile may be an ancestor of the new parent (a straight step can beat the diagonal
            // one that reached it first): taking that parent would close the chain into a loop that the
            // walk back from the goal never leaves. Only the rare improvement of a closed tile pays for
            // the look, and for keeping the bound the look stops at.
            if (OnChain(tile, parent)) return;
            const int32_t expanded = static_cast<int32_t>(node.previous);
            excess += std::max(steps - expanded - 1, 0) - std::max(record.steps - expanded - 1, 0);
        }
        kept[tile] = bits;
        KeyAt(link) = uint64_t{bits} << 32 | static_cast<uint32_t>(KeyAt(link));
        record.steps = steps;
        record.parent = parent;
        if (closed) return;
        Unlink(link);
        Insert(link, bucket);
    }
    // The bucket of a score, as a vector lane's product and truncation give it too.
    static uint32_t Bucket(float score) { return static_cast<uint32_t>(score * BUCKETS_PER_SCORE); }
    // Removes the tile with the lowest key from the list, which is closed from then on; −1 when the list is
    // empty. Forced inline, as Offer is: the search calls it for every tile it expands, and at -O2 the
    // compiler left both out of line, a call per neighbour.
    [[gnu::always_inline]] int32_t PopMin()
    {
        for (;;)
        {
            size_t word = lowest / 64;
            uint64_t bits = used[word] & (~uint64_t{0} << (lowest % 64));
            while (!bits)
                bits = used[++word];
            lowest = static_cast<uint32_t>(word * 64 + std::countr_zero(bits));
            if (lowest >= bucketCount) return -1; // the stop mark
            const uint32_t head = sentinels + lowest * NODE_SIZE;
            uint32_t best = At(head).next;
            if (best == head)
            {
                // Emptied by tiles moving to lower buckets since its bit was set.
                used[word] &= ~(uint64_t{1} << (lowest % 64));
                continue;
            }
            for (uint32_t t = At(best).next; t != head; t = At(t).next)
                if (KeyAt(t) < KeyAt(best)) best = t;
            NODE& node = At(best);
            const uint32_t next = node.next, previous = node.previous;
            At(previous).next = next;
            At(next).previous = previous;
            // Clearing the bit of a bucket the pop empties spares the next pop a look at it; done without a
            // branch, since whether it empties is a toss-up, and told from the links already at hand.
            used[word] &= ~(static_cast<uint64_t>((next == head) & (previous == head)) << (lowest % 64));
            const int32_t tile = static_cast<int32_t>(best / NODE_SIZE);
            node.next = best;
            node.previous = static_cast<uint32_t>(records[tile].steps);
            --count;
            return tile;
        }
    }

  private:
    // Is the tile on the parent chain that runs from `from` back to the start? A tile's steps are always
    // its parent's steps at the parent's expansion plus one, since steps and parent are only ever set
    // together, from the tile being expanded. So one step back along a chain, from a tile to its parent u,
    // changes the steps by d(u) − 1, where d(u) is how far u's steps now stand above those it was expanded
    // with: they fall where d(u) ≤ 0, stay where d(u) = 1, and rise by d(u) − 1 beyond. A closed tile's
    // steps rise when a straight step with more steps beats the diagonal one that reached it, a few
    // times in a long search over hillsides. Summed over the chain, the tile lies at most `excess` (the
    // rises beyond one of all closed tiles) above any tile below it on the chain: past a tile with fewer
    // steps than the tile's less the excess, the chain cannot meet it. The excess is mostly 0, and a
    // closed tile improves only by a path of about its own length, so the walk mostly stops at once and
    // otherwise a step or two back.
    bool OnChain(int32_t tile, int32_t from) const
    {
        const int32_t least = records[tile].steps - excess;
        for (int32_t t = from; t >= 0 && records[t].steps >= least; t = records[t].parent)
            if (t == tile) return true;
        return false;
    }

    static constexpr uint32_t NODE_SIZE = sizeof(NODE);
    // The node at a link's byte offset.
    NODE& At(uint32_t link) const { return *reinterpret_cast<NODE*>(reinterpret_cast<char*>(nodes) + link); }
    // A tile's key, at its node's link: keys are as long as nodes.
    static_assert(sizeof(uint64_t) == NODE_SIZE);
    uint64_t& KeyAt(uint32_t link) const
    {
        return *reinterpret_cast<uint64_t*>(reinterpret_cast<char*>(keys) + link);
    }

    void Unlink(uint32_t link)
    {
        NODE& node = At(link);
        At(node.previous).next = node.next;
        At(node.next).previous = node.previous;
    }
    void Insert(uint32_t link, uint32_t bucket)
    {
        if (bucket >= bucketCount) [[unlikely]]
        {
            queue.AddBuckets(bucket);
            Attach();
        }
        const uint32_t head = sentinels + bucket * NODE_SIZE;
        NODE &node = At(link), &sentinel = At(head);
        node.previous = head;
        node.next = sentinel.next;
        At(sentinel.next).previous = link;
        sentinel.next = link;
        used[bucket / 64] |= uint64_t{1} << (bucket % 64);
        lowest = std::min(lowest, bucket); // a select: tiles land below the lowest bucket now and then
    }
    // Takes the queue's storage, again after buckets were added (which moves the nodes).
    void Attach()
    {
        records = queue.records.data();
        nodes = queue.nodes.data();
        keys = queue.keys.data();
        costTerms = queue.costTerms.data() + queue.margin;
        kept = queue.kept.data() + queue.margin;
        touched = queue.touched.data();
        used = queue.used.data();
        bucketCount = queue.bucketCount;
    }

    PATH_QUEUE& queue;
    SEARCH_TILE* records = nullptr; // the queue's records and storage, as Attach last found them
    NODE* nodes = nullptr;
    uint64_t* keys = nullptr;
    const float* costTerms = nullptr;
    uint32_t* kept = nullptr;
    int32_t* touched = nullptr;
    uint64_t* used = nullptr;
    uint32_t bucketCount = 0;
    uint32_t sentinels = static_cast<uint32_t>(queue.tileCount) * NODE_SIZE; // the link of bucket 0
    uint32_t lowest = UINT32_MAX; // no queued tile lies in a bucket below this one
    uint32_t nextOrder = 0;       // entry counter: the number of tiles this search touched
    uint32_t count = 0;           // queued tiles
    int32_t excess = 0;           // the sum over closed tiles of max(d − 1, 0), d as OnChain says
};
