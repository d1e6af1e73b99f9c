// The screen a finished match leaves behind: won or lost, a table of every side's counts (units trained,
// lost and killed, buildings built and lost), how long the match lasted and its map's seed, and two
// buttons, one to play the same map again and one to watch the match's replay. It stays until the player
// chooses: a button, a click anywhere else or a key (Return, Space, Escape) goes back to the main menu.
// The counts are read from the sides once, when the match ends (MatchResultOf), so the screen shows the
// match as it ended however long it is looked at. RenderResultScreen draws and acts on its clicks in one
// call, during the frame's render, as the menus do.
#pragma once

#include "app/match.h"
#include "app/menu.h"
#include "platform/device.h"
#include "platform/utility/font.h"

#include <cstdint>
#include <string>
#include <vector>

// The texts (Shift-JIS): won, lost; the seed's label "シード：".
inline constexpr const char* RESULT_WON_TEXT = "\x8F\x9F\x82\xBF\x82\xDC\x82\xB5\x82\xBD";
inline constexpr const char* RESULT_LOST_TEXT = "\x95\x89\x82\xAF\x82\xDC\x82\xB5\x82\xBD";
inline constexpr const char* RESULT_SEED_LABEL = "\x83\x56\x81\x5B\x83\x68\x81\x46";
// "この地図でもう一度", "リプレイを見る"
inline constexpr const char* PLAY_AGAIN_TEXT =
    "\x82\xB1\x82\xCC\x92\x6E\x90\x7D\x82\xC5\x82\xE0\x82\xA4\x88\xEA\x93\x78";
inline constexpr const char* WATCH_REPLAY_TEXT = "\x83\x8A\x83\x76\x83\x8C\x83\x43\x82\xF0\x8C\xA9\x82\xE9";

constexpr RECT RESULT_TEXT_RECT{0, 40, 800, 80};    // the won or lost line, centred
constexpr RECT PLAY_AGAIN_RECT{150, 450, 389, 489}; // the buttons, every edge inside
constexpr RECT WATCH_REPLAY_RECT{410, 450, 649, 489};
constexpr int32_t RESULT_ROWS = 5; // the table's rows, in STAT order

// A row of the table.
enum RESULT_STAT : int32_t
{
    UNITS_TRAINED,
    UNITS_LOST,
    UNITS_KILLED,
    BUILDINGS_BUILT,
    BUILDINGS_LOST,
};

struct SIDE_RESULT
{
    COLOR colour = 0;                 // the side's colour, its column's heading drawn in it
    bool human = false;               // the heading says "you"
    int32_t counts[RESULT_ROWS] = {}; // by RESULT_STAT
};

struct MATCH_RESULT
{
    bool won = false;
    double seconds = 0; // the match's length at normal pace: its game time over GAME_SPEED
    uint32_t seed = 0;
    std::vector<SIDE_RESULT> sides; // by side index
    bool canWatch = false;          // a replay of the match is there to watch
};

// The counts of every side of match as it stands.
MATCH_RESULT MatchResultOf(const MATCH& match, uint32_t seed, bool won, bool canWatch);
// "m:ss", or "h:mm:ss" from an hour on, after the label "試合時間：".
std::string MatchTimeText(double seconds);
std::string SeedText(uint32_t seed);

enum class RESULT_CHOICE
{
    NONE,
    PLAY_AGAIN,   // a new match on the same seed and settings
    WATCH_REPLAY, // the match's replay, played back
    LEAVE,        // to the main menu
};

// Draws the screen between BeginScene and EndScene (before the cursor) with the title and table fonts,
// and acts on a click once armed (the button was seen up since the screen came, so the click that ended
// the match does not also end its result). A disabled replay button is drawn dim and a click on it is a
// click elsewhere.
RESULT_CHOICE RenderResultScreen(DEVICE& device, FONT* titleFont, FONT* font, const MATCH_RESULT& result,
                                 MENU_MOUSE& mouse, bool armed);
