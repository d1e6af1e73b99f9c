// The answers of the path search that ignores units, kept until the links or costs the search reads
// change. In a crowd the same blocked units ask the same question every frame — which way around to
// their destination — and that answer depends only on the map, not on where the units stand, so the
// search runs once per question instead of once per frame.
#pragma once

#include "terrain/tiles.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class PATH_MEMO
{
  public:
    // The answer kept for the path from one tile index to another, or null.
    const std::vector<MAP_POINT>* Find(int32_t start, int32_t goal) const
    {
        auto found = answers.find(Key(start, goal));
        return found == answers.end() ? nullptr : &found->second;
    }
    void Keep(int32_t start, int32_t goal, const std::vector<MAP_POINT>& path)
    {
        // A long match on one map asks many different questions; dropping them all now and then keeps
        // the memory bounded without the bookkeeping of an age order.
        if (answers.size() >= capacity) answers.clear();
        answers.emplace(Key(start, goal), path);
    }
    // The links or costs changed: every answer may be out of date.
    void Forget()
    {
        if (!answers.empty()) answers.clear();
    }

  private:
    static constexpr size_t capacity = 4096;
    static uint64_t Key(int32_t start, int32_t goal)
    {
        return uint64_t(uint32_t(start)) << 32 | uint32_t(goal);
    }
    std::unordered_map<uint64_t, std::vector<MAP_POINT>> answers;
};
