// The menu over a running match, opened and closed with Escape: resume, the game's pace, save the match,
// load the last save, surrender, back to the main menu, quit the game. While it is open the match stands
// still. RenderMatchMenu draws it and acts on its clicks in the same call, as the main menu does
// (app/menu.h), and hands the chosen item back to the application, which carries it out.
//
// Also here: the paces a single-player match can run at, stepped by Page Up and Page Down and by the menu.
#pragma once

#include "app/menu.h"
#include "platform/device.h"
#include "platform/utility/font.h"

#include <cstdint>
#include <string>

enum class MATCH_MENU_CHOICE
{
    NONE,
    RESUME,
    PACE,      // the next pace, past the fastest back to the slowest
    SAVE,      // save the match (as F5 does)
    LOAD,      // go back to the last save (as F9 does)
    SURRENDER, // the match ends as lost
    MAIN_MENU, // the match is dropped and the main menu comes back
    QUIT,
};

// Game time runs at PACES[i] × the normal pace; NORMAL_PACE is where every match starts.
inline constexpr float PACES[4] = {0.5f, 1.0f, 1.5f, 2.0f};
constexpr int32_t NORMAL_PACE = 1;
// "速度 ×1.5": the pace as the screen shows it.
std::string PaceText(int32_t pace);

// Where the item that makes choice lies on the screen; an empty rectangle for NONE.
RECT MatchMenuItemArea(MATCH_MENU_CHOICE choice);

// Draws the menu (between BeginScene and EndScene, before the cursor): a dark panel in the middle of the
// screen with its items. A null font leaves the labels out; the clicks still work.
MATCH_MENU_CHOICE RenderMatchMenu(DEVICE& device, FONT* font, MENU_MOUSE& mouse, int32_t pace);
