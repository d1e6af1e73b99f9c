// The lobby of a networked match, shown in place of the main menu on its background: a line saying what
// the game waits for (players, the host's start, the host's answer) or why it cannot play (a refusal, the
// host gone), the people so far by side, and on the host a start button. And the main menu's line to
// join the last address joined again. Like the menu, each draws and acts on its clicks in one call.
#pragma once

#include "app/menu.h"

#include <string>
#include <vector>

inline constexpr const char* LOBBY_HOST_TEXT =
    "\x83v\x83\x8C\x83"
    "C\x83\x84\x81[\x82\xF0\x91\xD2\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7"; // プレイヤーを待っています
inline constexpr const char* LOBBY_JOIN_TEXT = "\x83z\x83X\x83g\x82\xCC\x8AJ\x8En\x82\xF0\x91\xD2\x82\xC1\x82"
                                               "\xC4\x82\xA2\x82\xDC\x82\xB7"; // ホストの開始を待っています
inline constexpr const char* LOBBY_START_TEXT = "\x8AJ\x8En";                  // 開始
inline constexpr const char* LOBBY_SIDE_TEXT = "\x83T\x83"
                                               "C\x83h";                                    // サイド
inline constexpr const char* JOIN_LAST_TEXT = "\x91O\x89\xF1\x82\xCC\x8EQ\x89\xC1\x90\xE6"; // 前回の参加先
constexpr RECT LOBBY_START_RECT{600, 450, 800, 490};
constexpr RECT JOIN_LAST_RECT{300, 495, 800, 535};

struct LOBBY_VIEW
{
    bool host = false;
    std::string line;                                    // what it waits for or why it cannot play
    std::vector<std::pair<int32_t, std::string>> people; // side index and name
    bool ended = false;                                  // the link has ended: a click goes back to the menu
};

enum class LOBBY_CHOICE
{
    NONE,
    START, // the host's start button
    BACK,  // a click on an ended lobby
};

LOBBY_CHOICE RenderLobby(const MENU_ART& art, MENU_MOUSE& mouse, const LOBBY_VIEW& view);
// The line under the menu's items that joins address again; true when it was clicked.
bool RenderJoinLast(const MENU_ART& art, MENU_MOUSE& mouse, const std::string& address);
