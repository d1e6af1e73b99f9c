// The main menu between matches: a background picture, three items down the right edge (start a match, the
// options, quit), below them a line to continue the last saved match when there is one, the three match
// settings along the top and the difficulty at the bottom left, each stepped by a click on its strip.
// RenderMenu draws the menu and acts on its clicks in the same call, during the frame's render; it changes
// only the match settings and hands the chosen item back to its caller, which builds or loads the match,
// opens the options or ends the game. The menu reads the mouse through MENU_MOUSE, so it can be driven by
// any pointer the caller adapts, scripted ones included.
#pragma once

#include "platform/device.h"
#include "platform/utility/font.h"
#include "platform/utility/sprite.h"

#include <cstdint>

// The menu's pictures, loaded by the application (a failure leaves the picture out, the clicks still work).
inline constexpr const char* MENU_BACKGROUND_FILE = "Media/textures/me.jpg";
inline constexpr const char* MENU_ITEMS_FILE = "Media/textures/me.dds"; // the item atlas

// The growth setting's labels as the menu shows them (Shift-JIS): none, slow, normal, fast.
extern const char* const growthNames[4];
// The difficulty setting's labels (Shift-JIS): easy, normal, hard.
extern const char* const difficultyNames[3];

// The pointer as the menu asks it. Rectangles are left, top, right, bottom in back-buffer pixels, every
// edge inside. A click is not an edge: the left button reads as clicked in every frame it is held, unless
// a click delay is running; whoever acts on a click starts one.
class MENU_MOUSE
{
  public:
    virtual bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const = 0;
    // The left button is held, no click delay is running and the cursor is inside.
    virtual bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Buttons and wheel read as idle for the next milliseconds.
    virtual void SetClickDelay(uint32_t milliseconds) = 0;

  protected:
    ~MENU_MOUSE() = default;
};

// What the menu draws with, all the application's; a null member leaves its part of the menu undrawn.
struct MENU_ART
{
    SPRITE* sprite = nullptr;
    FONT* font = nullptr;          // the labels' font, "Arial Black" 32
    TEXTURE* background = nullptr; // MENU_BACKGROUND_FILE, drawn at (0, 0)
    TEXTURE* items = nullptr;      // MENU_ITEMS_FILE
    bool canContinue = false;      // a saved match is there: CONTINUE_TEXT is offered below the items
};

// The offer to continue the last saved match (Shift-JIS "続きから"), drawn from CONTINUE_RECT's corner.
inline constexpr const char* CONTINUE_TEXT = "\x91\xB1\x82\xAB\x82\xA9\x82\xE7";
constexpr RECT CONTINUE_RECT{600, 450, 800, 480};

// What a menu frame asks of its caller.
enum class MENU_CHOICE
{
    NONE,
    START_MATCH, // item 0: leave the menu and build a new match
    OPTIONS,     // item 1: the options screen (app/options_menu.h)
    QUIT,        // item 2: end the game
    CONTINUE,    // the continue line: load the last saved match
};

// Draws the menu (between the frame's BeginScene and EndScene, before the cursor) and acts on its clicks:
// each accepted click starts a 300 ms click delay, which hides the button from every later test of the
// same frame, so a click on the line two areas share acts once, in the first area tested.
MENU_CHOICE RenderMenu(const MENU_ART& art, MENU_MOUSE& mouse);
