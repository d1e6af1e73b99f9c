// The match settings: program-wide integers that start at their initial values on every run, keep
// them for the whole run and are stepped only in the main menu. The growth setting indexes growthFactors,
// which scales how much a unit grows with each kill.
#pragma once

#include <cstdint>

inline int32_t playerCountSetting = 4; // sides in a new match, 2 … 4
inline int32_t unitLimitSetting = 30;  // each side's unit limit, 10 … 100 in steps of 10
inline int32_t unitGrowthSetting = 2;  // index into growthFactors, 0 … 3
inline int32_t difficultySetting = 1;  // the computer sides' DIFFICULTY: 0 easy, 1 normal, 2 hard

// None, slow, normal, fast.
inline constexpr float growthFactors[4] = {0.0f, 0.5f, 1.0f, 1.5f};

// The growth factor of the current setting; 0 for a setting out of range.
inline float UnitGrowthFactor()
{
    return unitGrowthSetting >= 0 && unitGrowthSetting < 4 ? growthFactors[unitGrowthSetting] : 0.0f;
}
