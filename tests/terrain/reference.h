// The literal algorithms the fast path search and light map must agree with, kept for the tests and
// benchmarks only: the search resets every tile and scans an append-ordered open list; the reach test sweeps
// its box; the region labels are swept over the whole map until a sweep changes nothing; the light map casts
// every sun ray at every patch box and patch surface; the noise fills every point on its own. Also the test
// maps they are run on.
#pragma once

#include "terrain/path_scoring.h"
#include "terrain/terrain.h"

#include <cstdint>
#include <vector>

std::vector<MAP_POINT> ReferenceFindPath(TERRAIN& terrain, int32_t startX, int32_t startY, int32_t goalX,
                                         int32_t goalY, bool avoidUnits, const MAPOBJECT* unit);

// CanReachFrom's answer by sweeping its box until nothing changes.
bool ReferenceCanReach(TERRAIN& terrain, const MAPOBJECT* unit, int32_t unitX, int32_t unitY, int32_t x,
                       int32_t y);

// The region label of every tile, in grid order.
std::vector<int32_t> ReferenceRegions(const TERRAIN& terrain);

// HEIGHTMAP::FillPerlin as first written: every octave's cell and cosines worked out at every point.
void ReferenceFillPerlin(HEIGHTMAP& grid, int32_t seed, float zoom, float persistence, int32_t octaves);

// Light-map bytes before the blur, rows of GROUND_MAP_SIZE.
std::vector<uint8_t> ReferenceShadows(const TERRAIN& terrain);

// A map of columns × rows generated from seed with a hilly mask (bands of white, grey and black), no
// device: the same heights, objects, tiles, patches and maps as a match, without the pictures.
void GenerateTestMap(TERRAIN& terrain, uint32_t seed, int32_t columns, int32_t rows, int32_t patchesPerSide);

// The neighbour scorings of FindPath this processor can run, the fastest last: a test that uses each in
// turn leaves FindPath as it found it.
std::vector<PATH_SCORING> RunnableScorings();
