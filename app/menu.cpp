/*
 * Draws the main menu and handles its clicks in a single pass. A click on an item or on the
 * continue area becomes the returned choice, while a click on a setting's strip changes the
 * program-wide setting at once and returns nothing. Clicks are handled before the labels are
 * drawn, so a label already shows the stepped value in the same frame. The art and the font are
 * each optional, and clicks work without either.
 */
#include "app/menu.h"

#include "app/match_settings.h"

#include <string>

// Indexed by unitGrowthSetting, so the order must match growthFactors: entry 0 names the factor 0.
const char* const growthNames[4] = {
    "\x82\xC8\x82\xB5",                 // なし
    "\x82\xE4\x82\xC1\x82\xAD\x82\xE8", // ゆっくり
    "\x82\xD3\x82\xC2\x82\xA4",         // ふつう
    "\x82\xCD\x82\xE2\x82\xA2",         // はやい
};

// Indexed by difficultySetting, from easy at 0 to hard at 2.
const char* const difficultyNames[3] = {
    "\x82\xE2\x82\xB3\x82\xB5\x82\xA2",         // やさしい
    "\x82\xD3\x82\xC2\x82\xA4",                 // ふつう
    "\x82\xDE\x82\xB8\x82\xA9\x82\xB5\x82\xA2", // むずかしい
};

namespace
{
constexpr uint32_t CLICK_DELAY_MS = 300;
constexpr COLOR WHITE = 0xFFFFFFFF;
constexpr COLOR HOVERED = 0xFFFFE040; // a label under the cursor, lit as the items are: it takes a click

// Item i sits at (600, 150 + 100·i, 800, 180 + 100·i); its atlas cell is 200 × 30 at (0, 60·i), the cell
// 30 texels below while the cursor is on the item.
constexpr int32_t ITEM_COUNT = 3;
constexpr int32_t ITEM_LEFT = 600, ITEM_TOP = 150, ITEM_SPACING = 100;
constexpr int32_t ITEM_WIDTH = 200, ITEM_HEIGHT = 30;
// The difficulty is stepped at the bottom left, clear of the items and the other settings.
constexpr RECT DIFFICULTY_STRIP{0, 540, 400, 599};

// A setting stepped by a click on its strip along the top: step up, past the maximum back to the minimum.
struct SETTING_STRIP
{
    RECT area;
    // Points at the setting itself, so a step takes effect without being copied back.
    int32_t* value;
    int32_t step, minimum, maximum;
};

// The unit limit goes from 90 to 100, then to 110, which is past the maximum and becomes 10; the
// player count goes from 4 to 2 in the same way.
void Step(const SETTING_STRIP& s)
{
    *s.value += s.step;
    if (*s.value > s.maximum) *s.value = s.minimum;
}

std::string GrowthLabel()
{
    // A setting out of range gives an empty name instead of reading past the table.
    return unitGrowthSetting >= 0 && unitGrowthSetting < 4 ? growthNames[unitGrowthSetting] : "";
}

std::string DifficultyLabel()
{
    return difficultySetting >= 0 && difficultySetting < 3 ? difficultyNames[difficultySetting] : "";
}

void DrawLabel(FONT& font, int32_t x, int32_t y, const std::string& text, bool hovered)
{
    // The rectangle has no size and only marks where the text starts; TEXT_NOCLIP keeps the text
    // from being cut to it.
    font.DrawText(text, {x, y, x, y}, TEXT_NOCLIP, hovered ? HOVERED : WHITE);
}

bool Hovered(const MENU_MOUSE& mouse, const RECT& area)
{
    return mouse.IsInside(area.left, area.top, area.right, area.bottom);
}
} // namespace

MENU_CHOICE RenderMenu(const MENU_ART& art, MENU_MOUSE& mouse)
{
    MENU_CHOICE choice = MENU_CHOICE::NONE;
    if (art.sprite)
    {
        art.sprite->Begin(SPRITE_ALPHABLEND);
        art.sprite->Draw(art.background, nullptr, nullptr, nullptr, WHITE);
    }
    for (int32_t i = 0; i < ITEM_COUNT; ++i)
    {
        RECT item{ITEM_LEFT, ITEM_TOP + ITEM_SPACING * i, ITEM_LEFT + ITEM_WIDTH,
                  ITEM_TOP + ITEM_SPACING * i + ITEM_HEIGHT};
        // Item 1 takes rows 60 to 90 of the atlas, and rows 90 to 120 while the cursor is on it.
        RECT cell{0, 2 * ITEM_HEIGHT * i, ITEM_WIDTH, 2 * ITEM_HEIGHT * i + ITEM_HEIGHT};
        if (mouse.IsInside(item.left, item.top, item.right, item.bottom))
        {
            cell.top += ITEM_HEIGHT;
            cell.bottom += ITEM_HEIGHT;
        }
        if (art.sprite)
        {
            VECTOR3 position{float(item.left), float(item.top), 0.0f};
            art.sprite->Draw(art.items, &cell, nullptr, &position, WHITE);
        }
        if (mouse.Clicked(item.left, item.top, item.right, item.bottom))
        {
            mouse.SetClickDelay(CLICK_DELAY_MS);
            if (i == 0) choice = MENU_CHOICE::START_MATCH;
            if (i == 1) choice = MENU_CHOICE::OPTIONS;
            if (i == 2) choice = MENU_CHOICE::QUIT;
        }
    }
    // The labels further down pick their strips by index for the hover test, so reordering these
    // rows would light the wrong label. The numbers after each pointer are the step, the minimum
    // and the maximum, and they have to stay within what the name tables and growthFactors cover.
    const SETTING_STRIP strips[] = {
        {{0, 0, 300, 50}, &playerCountSetting, 1, 2, 4},
        {{300, 0, 500, 50}, &unitLimitSetting, 10, 10, 100},
        {{500, 0, 800, 50}, &unitGrowthSetting, 1, 0, 3},
        {DIFFICULTY_STRIP, &difficultySetting, 1, 0, 2},
    };
    for (const SETTING_STRIP& strip : strips)
        if (mouse.Clicked(strip.area.left, strip.area.top, strip.area.right, strip.area.bottom))
        {
            mouse.SetClickDelay(CLICK_DELAY_MS);
            Step(strip);
        }
    // The same flag guards the label below, so the continue area never takes a click while its
    // label is absent.
    if (art.canContinue &&
        mouse.Clicked(CONTINUE_RECT.left, CONTINUE_RECT.top, CONTINUE_RECT.right, CONTINUE_RECT.bottom))
    {
        mouse.SetClickDelay(CLICK_DELAY_MS);
        choice = MENU_CHOICE::CONTINUE;
    }
    // Closes the Begin above under the same null test, before the labels go over the art.
    if (art.sprite) art.sprite->End();
    if (art.font && art.canContinue)
        DrawLabel(*art.font, CONTINUE_RECT.left + 10, CONTINUE_RECT.top, CONTINUE_TEXT,
                  Hovered(mouse, CONTINUE_RECT));
    if (art.font)
    {
        // The hover test covers the whole strip, not just the text, so a label lights up wherever
        // a click would step its setting. This one starts at the strip's left edge, x = 300.
        DrawLabel(*art.font, 300, 2,
                  "\x83\x86\x83\x6A\x83\x62\x83\x67\x90\x94\x81\x46" // ユニット数：
                      + std::to_string(unitLimitSetting),
                  Hovered(mouse, strips[1].area));
        // Starts 80 pixels into a strip that runs from 0 to 300, yet lights up from anywhere in
        // it.
        DrawLabel(*art.font, 80, 2,
                  "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B\x90\x94\x81\x46" // プレイヤー数：
                      + std::to_string(playerCountSetting),
                  Hovered(mouse, strips[0].area));
        DrawLabel(*art.font, 500, 2, "UNIT\x90\xAC\x92\xB7\x81\x46" + GrowthLabel(), // UNIT成長：
                  Hovered(mouse, strips[2].area));
        // Placed relative to the strip, at (20, 552), so the label moves along if the strip does.
        DrawLabel(*art.font, DIFFICULTY_STRIP.left + 20, DIFFICULTY_STRIP.top + 12,
                  "\x93\xEF\x88\xD5\x93\x78\x81\x46" + DifficultyLabel(), // 難易度：
                  Hovered(mouse, DIFFICULTY_STRIP));
    }
    return choice;
}
