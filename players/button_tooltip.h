// BUTTON_TOOLTIP: what a panel button tells the player under the cursor: what it makes, what it costs,
// and why it is off (not enough money, no townhall or barracks yet, the unit limit reached). The panel's
// buttons are on or off by the same reasons (ButtonRefusals), so a button is off exactly when its
// tooltip says why.
//
// The tooltip is a dark box above the panel, its right edge on the panel's, one line of text each: the
// name in white, the cost in gold (times ten, as the money counter shows money), each reason in the
// colour of refusal that the placement preview uses too. Its texts are Shift-JIS.
#pragma once

#include "players/human_control.h"

#include <cstdint>
#include <string>
#include <vector>

// Why a button is off; several may hold at once.
enum BUTTON_REFUSAL : uint32_t
{
    REFUSED_MONEY = 1,       // the side's money is not above the cost
    REFUSED_NO_TOWNHALL = 2, // a barracks or tower needs a living townhall
    REFUSED_NO_BARRACKS = 4, // a tower needs a living barracks
    REFUSED_UNIT_LIMIT =
        8, // the side's units, those in training and inside buildings counted, fill the limit
};

// The refusals of the button with this icon (PANEL_BUTTON) for the side as counted; 0 when it is on.
uint32_t ButtonRefusals(const PLAYER& side, const PANEL_COUNTS& counts, int32_t icon);

// The tooltip's lines in order: what the button makes, its cost, then one line for each refusal in the
// order of BUTTON_REFUSAL.
std::vector<std::string> ButtonTooltipLines(int32_t icon, uint32_t refusals);

// Draws the tooltip of the button of buttons under the cursor, if any, with the interface font.
void DrawButtonTooltip(const PLAYER& side, const PANEL_COUNTS& counts,
                       const std::vector<PANEL_BUTTON>& buttons, const CONTROL_MOUSE& mouse);

// The box DrawButtonTooltip fills for a tooltip of this many lines (left, top, right, bottom).
RECT ButtonTooltipBox(size_t lineCount);

// The tooltip's font, loaded and released with the interface resources; null where it failed.
extern std::unique_ptr<FONT> tooltipFont;
