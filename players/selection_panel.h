// What the panel shows beside the buttons of a lone selection: a selection of several units as their kinds,
// each with its count (a click on a kind keeps only the units of that kind selected), the training of a
// lone selected building as the unit in training with a bar of its progress, and the money counter in
// warning red once the money stands at its ceiling and grows no more. The human side's control draws them
// in the panel's slots (players/human_control.h); here is what they show.
#pragma once

#include "platform/device.h"
#include "players/player.h"

#include <cstdint>
#include <string>
#include <vector>

// One kind of unit among the selected.
struct SELECTION_KIND
{
    int32_t type = 0;  // UNIT_TYPE
    int32_t count = 0; // living selected units of it, at least 1
    bool operator==(const SELECTION_KIND&) const = default;
};

// The kinds among the side's living selected units, in UNIT_TYPE order; buildings are left out.
std::vector<SELECTION_KIND> SelectedKinds(const PLAYER& side);
// Only the side's living units of unitType stay selected.
void NarrowSelection(PLAYER& side, int32_t unitType);
// A kind's count as shown under its icon: "×N".
std::string KindCountText(int32_t count);

// The training of a lone selected building, for the panel.
struct TRAINING_VIEW
{
    bool shown = false; // the building is training (finished, standing)
    int32_t unitType = 0;
    float share = 0; // of the training done, 0 … 1
};
TRAINING_VIEW TrainingViewOf(const MAPOBJECT* lastSelected, int32_t selected);
// "45%": the share done, truncated.
std::string TrainingText(float share);

// Is the money at the ceiling it stops growing at?
bool MoneyAtCeiling(float resources);
constexpr COLOR MONEY_COUNTER_COLOUR = 0xFF000000, MONEY_FULL_COLOUR = 0xFFB00000;

// A progress bar: a dark frame over area and share of it filled with colour from the left.
void DrawPanelBar(DEVICE& device, const RECT& area, float share, COLOR colour);
