#include "terrain/path_queue.h"

#include <algorithm>

void PATH_QUEUE::Resize(size_t tiles, int32_t rowLength)
{
    tileCount = tiles;
    columns = rowLength;
    margin = static_cast<size_t>(columns) + 4;
    records.assign(tileCount, SEARCH_TILE{});
    nodes.assign(tileCount, NODE{});
    keys.assign(tileCount, 0);
    costTerms.assign(margin + tileCount + margin, 0.0f);
    kept.assign(margin + tileCount + margin, UNTOUCHED);
    touched.assign(tileCount, 0);
    used.clear();
    bucketCount = 0;
    touchedCount = 0;
}

void PATH_QUEUE::AddBuckets(uint32_t bucket)
{
    // Whole words of the used bits, and at least doubling, so growth is rare.
    const uint32_t buckets = (std::max(bucket + 1, 2 * bucketCount) + 63) / 64 * 64;
    nodes.resize(tileCount + buckets);
    for (uint32_t b = bucketCount; b < buckets; ++b)
    {
        const size_t head = tileCount + b;
        nodes[head].next = nodes[head].previous = static_cast<uint32_t>(head * sizeof(NODE));
    }
    if (!used.empty()) used.back() = 0; // the old stop mark's word now holds buckets
    used.resize(buckets / 64 + 1, 0);
    used.back() = 1;
    bucketCount = buckets;
}

void PATH_QUEUE::Reset()
{
    // Only buckets with a used bit can still hold tiles of the last search.
    for (size_t word = 0; word < bucketCount / 64; ++word)
    {
        for (uint64_t bits = used[word]; bits; bits &= bits - 1)
        {
            const size_t head = tileCount + word * 64 + std::countr_zero(bits);
            nodes[head].next = nodes[head].previous = static_cast<uint32_t>(head * sizeof(NODE));
        }
        used[word] = 0;
    }
    for (uint32_t i = 0; i < touchedCount; ++i)
        kept[margin + touched[i]] = UNTOUCHED;
    touchedCount = 0;
}
