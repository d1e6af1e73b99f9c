/*
 * Copies a finished match's figures into a MATCH_RESULT, then draws them as a table with two
 * buttons and turns a click into a RESULT_CHOICE. MatchResultOf comes first and reads the match;
 * RenderResultScreen works from that copy alone. No state is kept here between calls: whether
 * clicks count yet comes in as armed, and the click delay is handed to the mouse.
 */
#include "app/result_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr uint32_t CLICK_DELAY_MS = 300;
constexpr COLOR WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00, GREY = 0xFF707070, PANEL = 0xFF101828;

// Row labels (Shift-JIS), in RESULT_STAT order.
constexpr const char* ROW_LABELS[RESULT_ROWS] = {
    "\x8C\x50\x97\xFB\x82\xB5\x82\xBD\x83\x86\x83\x6A\x83\x62\x83\x67", // 訓練したユニット
    "\x8E\xB8\x82\xC1\x82\xBD\x83\x86\x83\x6A\x83\x62\x83\x67",         // 失ったユニット
    "\x93\x7C\x82\xB5\x82\xBD\x83\x86\x83\x6A\x83\x62\x83\x67",         // 倒したユニット
    "\x8C\x9A\x82\xC4\x82\xBD\x8C\x9A\x95\xA8",                         // 建てた建物
    "\x8E\xB8\x82\xC1\x82\xBD\x8C\x9A\x95\xA8",                         // 失った建物
};
// Column headings: the human side "あなた", the computer sides by their colours 緑, 青, 黄.
constexpr const char* YOU_TEXT = "\x82\xA0\x82\xC8\x82\xBD";
constexpr const char* COMPUTER_NAMES[3] = {"\x97\xCE", "\x90\xC2", "\x89\xA9"};
constexpr const char* TIME_LABEL = "\x8E\x8E\x8D\x87\x8E\x9E\x8A\xD4\x81\x46"; // 試合時間：
// "クリックかキーでメニューへ"
constexpr const char* LEAVE_HINT = "\x83\x4E\x83\x8A\x83\x62\x83\x4E\x82\xA9\x83\x4C\x81\x5B\x82\xC5\x83\x81"
                                   "\x83\x6A\x83\x85\x81\x5B\x82\xD6";

constexpr int32_t LABEL_LEFT = 60, COLUMN_LEFT = 330, COLUMN_WIDTH = 110;
constexpr int32_t HEADING_TOP = 110, ROW_TOP = 150, ROW_HEIGHT = 34;

COLOR ToColor(const COLOR_VALUE& c)
{
    auto byte = [](float v) { return uint32_t(std::lround(std::fmax(0.0f, std::fmin(v, 1.0f)) * 255.0f)); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

bool Inside(MENU_MOUSE& mouse, const RECT& r)
{
    return mouse.IsInside(r.left, r.top, r.right, r.bottom);
}

// Draws the button and tells whether the mouse is over it; the click itself is judged by
// RenderResultScreen. A disabled button reports false even under the mouse, and without a font the
// panel has no label.
bool Button(DEVICE& device, FONT* font, MENU_MOUSE& mouse, const RECT& area, const char* label, bool enabled)
{
    // The area's right and bottom edges belong to the button, while the filled rectangle ends
    // before its own, hence the added 1: 150 to 389 becomes 150 to 390, 240 pixels wide.
    const RECT fill{area.left, area.top, area.right + 1, area.bottom + 1};
    device.Clear(1, &fill, CLEAR_TARGET, PANEL, 1.0f, 0);
    const bool hovered = enabled && Inside(mouse, area);
    if (font)
        font->DrawText(label, area, TEXT_CENTER | TEXT_VCENTER | TEXT_NOCLIP,
                       !enabled  ? GREY
                       : hovered ? YELLOW
                                 : WHITE);
    return enabled && hovered;
}
} // namespace

MATCH_RESULT MatchResultOf(const MATCH& match, uint32_t seed, bool won, bool canWatch)
{
    MATCH_RESULT result;
    result.won = won;
    result.seconds = match.gameTime / GAME_SPEED;
    result.seed = seed;
    result.canWatch = canWatch;
    for (const auto& side : match.players)
    {
        // Empty slots are passed over, so the columns close up: players in slots 0 and 2 become
        // sides[0] and sides[1].
        if (!side) continue;
        SIDE_RESULT s;
        s.colour = ToColor(side->colour);
        s.human = side->kind == HUMAN_SIDE;
        // A side's first farmer is given, not trained.
        s.counts[UNITS_TRAINED] = side->unitsAdded - (side->startTile.x >= 0 ? 1 : 0);
        s.counts[UNITS_LOST] = side->tally.unitsLost;
        s.counts[UNITS_KILLED] = side->tally.unitsKilled;
        s.counts[BUILDINGS_BUILT] = side->buildingsAdded;
        s.counts[BUILDINGS_LOST] = side->tally.buildingsLost;
        result.sides.push_back(s);
    }
    return result;
}

std::string MatchTimeText(double seconds)
{
    // A negative length counts as 0, and the fraction is dropped, not rounded. 3725.9 becomes
    // 3725: h = 1, m = 62 % 60 = 2, s = 5, shown as 1:02:05.
    const auto whole = int64_t(std::fmax(seconds, 0.0));
    const int64_t h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    char text[32];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)h, (long long)m, (long long)s);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", (long long)m, (long long)s);
    return std::string(TIME_LABEL) + text;
}

std::string SeedText(uint32_t seed)
{
    return RESULT_SEED_LABEL + std::to_string(seed);
}

RESULT_CHOICE RenderResultScreen(DEVICE& device, FONT* titleFont, FONT* font, const MATCH_RESULT& result,
                                 MENU_MOUSE& mouse, bool armed)
{
    if (titleFont)
        titleFont->DrawText(result.won ? RESULT_WON_TEXT : RESULT_LOST_TEXT, RESULT_TEXT_RECT,
                            TEXT_CENTER | TEXT_NOCLIP, WHITE);
    if (font)
    {
        int32_t computer = 0;
        for (size_t i = 0; i < result.sides.size(); ++i)
        {
            const SIDE_RESULT& side = result.sides[i];
            const int32_t left = COLUMN_LEFT + int32_t(i) * COLUMN_WIDTH;
            // The counter moves on for computer sides alone, so the human's column uses up no name
            // wherever it stands. The limit of 2 keeps the index inside the array: a fourth
            // computer side would repeat the third name.
            const char* name = side.human ? YOU_TEXT : COMPUTER_NAMES[std::min(computer++, 2)];
            font->DrawText(name, {left, HEADING_TOP, left + COLUMN_WIDTH, HEADING_TOP + 30},
                           TEXT_CENTER | TEXT_NOCLIP, side.colour);
            for (int32_t row = 0; row < RESULT_ROWS; ++row)
            {
                const int32_t top = ROW_TOP + row * ROW_HEIGHT;
                font->DrawText(std::to_string(side.counts[row]), {left, top, left + COLUMN_WIDTH, top + 30},
                               TEXT_CENTER | TEXT_NOCLIP, WHITE);
            }
        }
        for (int32_t row = 0; row < RESULT_ROWS; ++row)
        {
            const int32_t top = ROW_TOP + row * ROW_HEIGHT;
            font->DrawText(ROW_LABELS[row], {LABEL_LEFT, top, COLUMN_LEFT, top + 30}, TEXT_NOCLIP, WHITE);
        }
        // With five rows this is 150 + 170 + 20 = 340, so the seed's line starts at 372 and ends
        // at 402, above the buttons at 450.
        const int32_t below = ROW_TOP + RESULT_ROWS * ROW_HEIGHT + 20;
        font->DrawText(MatchTimeText(result.seconds), {0, below, 800, below + 30}, TEXT_CENTER | TEXT_NOCLIP,
                       WHITE);
        font->DrawText(SeedText(result.seed), {0, below + 32, 800, below + 62}, TEXT_CENTER | TEXT_NOCLIP,
                       WHITE);
        font->DrawText(LEAVE_HINT, {0, 540, 800, 570}, TEXT_CENTER | TEXT_NOCLIP, GREY);
    }
    const bool overAgain = Button(device, font, mouse, PLAY_AGAIN_RECT, PLAY_AGAIN_TEXT, true);
    const bool overWatch = Button(device, font, mouse, WATCH_REPLAY_RECT, WATCH_REPLAY_TEXT, result.canWatch);
    // The whole screen is asked for one click, and the hover results above say where it fell. Both
    // buttons are already drawn by then, so they also show on frames that return NONE.
    if (!armed || !mouse.Clicked(0, 0, int32_t(BACKBUFFER_WIDTH) - 1, int32_t(BACKBUFFER_HEIGHT) - 1))
        return RESULT_CHOICE::NONE;
    mouse.SetClickDelay(CLICK_DELAY_MS);
    if (overAgain) return RESULT_CHOICE::PLAY_AGAIN;
    if (overWatch) return RESULT_CHOICE::WATCH_REPLAY;
    return RESULT_CHOICE::LEAVE;
}
