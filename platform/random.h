// The program-wide random generator. It has the C library's rand/srand shape and its classic linear
// congruential rule, so a seed gives the same map, scatter and decisions on every platform:
// state = state × 214013 + 2531011 (mod 2^32), each draw is bits 16 … 30 of the new state.
#pragma once

#include <cstdint>

constexpr int RAND_LIMIT = 32767; // largest value Rand returns

void SRand(uint32_t seed);
int Rand(); // 0 … RAND_LIMIT
// The whole state, so that a run's end can be compared with another's; drawing nothing.
uint32_t RandState();
