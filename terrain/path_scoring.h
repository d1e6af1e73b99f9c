// How FindPath scores the neighbours of the tile it expands: one at a time, or all eight at once with the
// processor's AVX2 vector instructions. Both give the same paths in the same order of work. The search
// starts with the fastest this processor can run; tests switch to compare the two.
#pragma once

enum class PATH_SCORING
{
    ONE_AT_A_TIME,
    EIGHT_AT_ONCE
};

// EIGHT_AT_ONCE where this processor has the instructions, else ONE_AT_A_TIME.
PATH_SCORING FastestPathScoring();

// Makes FindPath use `scoring`, or ONE_AT_A_TIME where the processor cannot run it; returns the one now
// in use.
PATH_SCORING SetPathScoring(PATH_SCORING scoring);
