/*
 * Lays out, draws and hit-tests the menu shown over a match. Every position follows from an item's
 * index in ITEMS, and drawing, clicks and MatchMenuItemArea share the same ItemArea, so what is
 * seen and what can be clicked cannot drift apart. The chosen item is only returned, not acted on.
 */
#include "app/match_menu.h"

#include <cstdio>
#include <iterator>

namespace
{
constexpr uint32_t CLICK_DELAY_MS = 300;
constexpr COLOR WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00, PANEL = 0xFF101828;

// The items, top to bottom, each ITEM_HEIGHT tall in a panel PANEL_WIDTH wide in the middle of the screen.
constexpr int32_t PANEL_WIDTH = 360, ITEM_HEIGHT = 50, PANEL_PADDING = 20;
struct ITEM
{
    MATCH_MENU_CHOICE choice;
    const char* label; // Shift-JIS; the pace item shows the pace instead
};
constexpr ITEM ITEMS[] = {
    {MATCH_MENU_CHOICE::RESUME, "\x8D\xC4\x8A\x4A"}, // 再開
    {MATCH_MENU_CHOICE::PACE, ""},
    {MATCH_MENU_CHOICE::SAVE, "\x83\x5A\x81\x5B\x83\x75"}, // セーブ
    {MATCH_MENU_CHOICE::LOAD, "\x83\x8D\x81\x5B\x83\x68"}, // ロード
    {MATCH_MENU_CHOICE::SURRENDER, "\x8D\x7E\x8E\x51"},    // 降参
    {MATCH_MENU_CHOICE::MAIN_MENU,
     "\x83\x81\x83\x43\x83\x93\x83\x81\x83\x6A\x83\x85\x81\x5B\x82\xD6"},  // メインメニューへ
    {MATCH_MENU_CHOICE::QUIT, "\x83\x51\x81\x5B\x83\x80\x8F\x49\x97\xB9"}, // ゲーム終了
};
constexpr int32_t ITEM_COUNT = int32_t(std::size(ITEMS));
// Seven items give 7 × 50 + 2 × 20 = 390, which puts the panel's top at (600 − 390) / 2 = 105 on a
// screen 600 high.
constexpr int32_t PANEL_HEIGHT = ITEM_COUNT * ITEM_HEIGHT + 2 * PANEL_PADDING;
constexpr int32_t PANEL_LEFT = (BACKBUFFER_WIDTH - PANEL_WIDTH) / 2;
constexpr int32_t PANEL_TOP = (BACKBUFFER_HEIGHT - PANEL_HEIGHT) / 2;

RECT ItemArea(int32_t i)
{
    const int32_t top = PANEL_TOP + PANEL_PADDING + i * ITEM_HEIGHT;
    // Right and bottom are the last pixels inside: item 0 covers rows 125 to 174 and item 1 starts
    // at 175, so neighbours share no row even if edges count as inside.
    return {PANEL_LEFT, top, PANEL_LEFT + PANEL_WIDTH - 1, top + ITEM_HEIGHT - 1};
}
} // namespace

RECT MatchMenuItemArea(MATCH_MENU_CHOICE choice)
{
    for (int32_t i = 0; i < ITEM_COUNT; ++i)
        if (ITEMS[i].choice == choice) return ItemArea(i);
    return {};
}

std::string PaceText(int32_t pace)
{
    char figure[16]; // room for any double %g writes, though a pace is one of four short figures
    // %g drops trailing zeros, so 1.5 reads "1.5" and 2.0 reads "2". A pace out of range is shown
    // as the normal one.
    std::snprintf(figure, sizeof figure, "%g", double(PACES[pace >= 0 && pace < 4 ? pace : NORMAL_PACE]));
    return std::string("\x91\xAC\x93\x78\x20\x81\x7E") + figure; // 速度 ×
}

MATCH_MENU_CHOICE RenderMatchMenu(DEVICE& device, FONT* font, MENU_MOUSE& mouse, int32_t pace)
{
    const RECT panel{PANEL_LEFT, PANEL_TOP, PANEL_LEFT + PANEL_WIDTH, PANEL_TOP + PANEL_HEIGHT};
    // Only the panel's rectangle is filled, and only its colour, so the picture around it stays
    // visible.
    device.Clear(1, &panel, CLEAR_TARGET, PANEL, 1.0f, 0);
    MATCH_MENU_CHOICE choice = MATCH_MENU_CHOICE::NONE;
    for (int32_t i = 0; i < ITEM_COUNT; ++i)
    {
        const RECT area = ItemArea(i);
        const bool hovered = mouse.IsInside(area.left, area.top, area.right, area.bottom);
        if (font)
        {
            const std::string label =
                ITEMS[i].choice == MATCH_MENU_CHOICE::PACE ? PaceText(pace) : ITEMS[i].label;
            font->DrawText(label, area, TEXT_CENTER | TEXT_VCENTER | TEXT_NOCLIP, hovered ? YELLOW : WHITE);
        }
        // The first item clicked wins, and the loop still runs on so that the items below it are
        // drawn in this frame too.
        if (choice == MATCH_MENU_CHOICE::NONE && mouse.Clicked(area.left, area.top, area.right, area.bottom))
        {
            mouse.SetClickDelay(CLICK_DELAY_MS);
            choice = ITEMS[i].choice;
        }
    }
    return choice;
}
