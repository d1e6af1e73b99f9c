// The units a side has beyond the ones in its list, which count toward its unit limit as much as those:
// the unit each training building will bring out, and the farmer waiting inside each building it lays.
// A limit that counted only the list let two buildings start training at one below it, and a farmer
// inside a building let one more be trained than the limit allows.
#pragma once

#include <cstdint>

class PLAYER;

// One for each living building that is training and one for each farmer waiting inside a building.
int32_t UnitsOutsideList(const PLAYER& side);
