/*
 * Draws the lobby and the join-last line and reports clicks as return values, leaving it to the
 * caller to act on them. Drawing and click tests share the same rectangles, so both must run with
 * the same layout each frame.
 */
#include "app/lobby_screen.h"

namespace
{
constexpr uint32_t CLICK_DELAY_MS = 300;
constexpr COLOR WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00;

void DrawLine(const MENU_ART& art, int32_t x, int32_t y, const std::string& text, COLOR colour = WHITE)
{
    // The rectangle has no width or height; it only marks the top left corner, and TEXT_NOCLIP
    // lets the text run beyond it.
    if (art.font) art.font->DrawText(text, {x, y, x, y}, TEXT_NOCLIP, colour);
}

void DrawBackground(const MENU_ART& art)
{
    if (!art.sprite || !art.background) return;
    art.sprite->Begin(SPRITE_ALPHABLEND);
    art.sprite->Draw(art.background, nullptr, nullptr, nullptr, WHITE);
    art.sprite->End();
}
} // namespace

LOBBY_CHOICE RenderLobby(const MENU_ART& art, MENU_MOUSE& mouse, const LOBBY_VIEW& view)
{
    DrawBackground(art);
    // Under the title the background carries.
    DrawLine(art, 40, 260, view.line, view.ended ? YELLOW : WHITE);
    // Rows are 45 apart: four people stand at 320, 365, 410 and 455. Sides count from 0 but are
    // shown from 1.
    int32_t y = 320;
    for (const auto& [side, name] : view.people)
    {
        DrawLine(art, 60, y, LOBBY_SIDE_TEXT + std::to_string(side + 1) + "  " + name);
        y += 45;
    }
    // Tested before host, so an ended lobby offers no start button even to the host.
    if (view.ended)
    {
        if (mouse.Clicked(0, 0, 799, 599))
        {
            mouse.SetClickDelay(CLICK_DELAY_MS);
            return LOBBY_CHOICE::BACK;
        }
        return LOBBY_CHOICE::NONE;
    }
    if (!view.host) return LOBBY_CHOICE::NONE;
    const RECT& r = LOBBY_START_RECT;
    DrawLine(art, r.left + 10, r.top, LOBBY_START_TEXT,
             mouse.IsInside(r.left, r.top, r.right, r.bottom) ? YELLOW : WHITE);
    if (mouse.Clicked(r.left, r.top, r.right, r.bottom))
    {
        mouse.SetClickDelay(CLICK_DELAY_MS);
        return LOBBY_CHOICE::START;
    }
    return LOBBY_CHOICE::NONE;
}

bool RenderJoinLast(const MENU_ART& art, MENU_MOUSE& mouse, const std::string& address)
{
    // Without an address nothing is drawn and the mouse is not asked.
    if (address.empty()) return false;
    const RECT& r = JOIN_LAST_RECT;
    DrawLine(art, r.left + 10, r.top, JOIN_LAST_TEXT + std::string(" ") + address,
             mouse.IsInside(r.left, r.top, r.right, r.bottom) ? YELLOW : WHITE);
    if (!mouse.Clicked(r.left, r.top, r.right, r.bottom)) return false;
    mouse.SetClickDelay(CLICK_DELAY_MS);
    return true;
}
