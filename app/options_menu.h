// The options screen, opened by the main menu's "オプション" item: the music's volume, full screen and the
// speed of edge scrolling, each stepped by a click on its line, and a line back to the menu. Like the main
// menu (app/menu.h) it draws and acts on its clicks in the same call and changes only the options.
#pragma once

#include "app/menu.h"

#include <cstdint>

enum class OPTIONS_CHOICE
{
    NONE,
    BACK, // to the main menu
};

// The line of option i (0 volume, 1 full screen, 2 edge scrolling, 3 back), for clicks and tests.
RECT OptionsLine(int32_t i);

// Draws the screen over the menu's background (between BeginScene and EndScene, before the cursor).
OPTIONS_CHOICE RenderOptions(const MENU_ART& art, MENU_MOUSE& mouse);
