// HUMAN_CONTROL: how the human side is steered with the mouse, and what it shows on screen for it. The
// left button selects (a press on an own object selects it alone, a drag from open ground selects the own
// units inside the rectangle), the right button orders the selected units to attack the enemy under the
// cursor or to walk to the tile under it, and a panel in the lower right offers what a lone selected
// object can do: a farmer's three buildings, a finished idle building's unit; for several units their kinds,
// and for a training building its progress (players/selection_panel.h). A chosen building follows the
// cursor as a green preview, or one in the colour of refusal over marks of the tiles in the way, until a left
// click lays it on allowed ground or a right click drops it. Two counters at the top left show the money and
// the units against the limit, those in training counted.
//
// Orders change the match, so they are not carried out here: each one becomes a COMMAND
// (players/command.h) in `commands`, which the application hands to the match for its next frame.
// Selection, the preview and the control groups are the interface's own and change at once.
//
// The application calls HandleCommands in its update, after the mouse and camera, and the four drawing
// operations in its render in the order DrawOverlays, RenderPlacement, RenderSelection, RenderPanel: each
// click that one of them acts on starts the mouse's click delay, which hides the button from the later
// ones. The mouse is read through CONTROL_MOUSE, which the application adapts from its own.
//
// Also here: the interface resources every side's control draws with (line, sprite, panel texture, font).
#pragma once

#include "platform/utility/font.h"
#include "platform/utility/line.h"
#include "platform/utility/sprite.h"
#include "players/command.h"
#include "players/player.h"
#include "players/refused_order.h"
#include "render/camera.h"
#include "render/ray.h"
#include "render/shader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The mouse as the human side's control asks it. Positions are back-buffer pixels; rectangles are left,
// top, right, bottom with every edge inside. A button reads as down in every frame it is held unless a
// click delay is running; whoever acts on a click starts one.
class CONTROL_MOUSE
{
  public:
    virtual int32_t CursorX() const = 0;
    virtual int32_t CursorY() const = 0;
    // The tile under the cursor when the mouse last picked the ground (it keeps it over the sky).
    virtual int32_t TileX() const = 0;
    virtual int32_t TileY() const = 0;
    virtual bool LeftDown() = 0;
    virtual bool RightDown() = 0;
    virtual bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const = 0;
    // The left button is down (no click delay) and the cursor inside.
    virtual bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void SetClickDelay(uint32_t milliseconds) = 0;
    // World ray through the cursor, from the device's current world, view and projection transforms.
    virtual RAY ComputeRay() = 0;

  protected:
    ~CONTROL_MOUSE() = default;
};

struct SCREEN_POINT
{
    int32_t x = 0, y = 0; // back-buffer pixels
};

// One button the panel offers. Icons 0 … 2 train a farmer, soldier or magician; 3 … 5 build a townhall,
// barracks or tower.
struct PANEL_BUTTON
{
    int32_t icon = 0;
    int32_t slot = 0; // 0 upper left, 1 upper right, 2 lower left
    bool enabled = false;
    bool operator==(const PANEL_BUTTON&) const = default;
};

// What the panel reads of the side's objects.
struct PANEL_COUNTS
{
    int32_t selected = 0;              // objects selected, dead ones too
    MAPOBJECT* lastSelected = nullptr; // the last of them in list order; for this frame only
    int32_t livingBuildings[3] = {};   // by BUILDING_TYPE, finished or not
    int32_t livingUnits = 0;
    int32_t unitsTowardLimit = 0; // the living units and those in training or inside buildings
};
PANEL_COUNTS CountForPanel(const PLAYER& side);
// The buttons for the selection as counted: none unless exactly one object is selected. Each costs strictly
// less than the side's money or stays disabled; a barracks also needs a townhall, a tower both, and
// training needs room under the unit limit (players/button_tooltip.h). A building shows its button only
// finished, idle and standing.
std::vector<PANEL_BUTTON> PanelButtons(const PLAYER& side, const PANEL_COUNTS& counts);
// The screen rectangle of panel slot 0 … 2, every edge inside.
RECT PanelSlotRect(int32_t slot);
// The counters' texts: money shown × 10 without the fraction, and "units / limit", the units those that
// count toward the limit.
std::string MoneyCounterText(float resources);
std::string UnitCounterText(int32_t units, int32_t unitLimit);

class HUMAN_CONTROL
{
  public:
    explicit HUMAN_CONTROL(PLAYER& side) : side(side) {}

    // A right click (not while placing, not over the minimap or panel): the selected units are to attack
    // the nearest enemy box the cursor's ray meets, else walk to the tile under the cursor; an order none
    // of them can carry out is not given, and the refusal marker shows where it pointed. sides are the
    // match's, this one among them.
    void HandleCommands(CONTROL_MOUSE& mouse, const std::vector<std::unique_ptr<PLAYER>>& sides,
                        CAMERA& camera);
    // The selection markers and training beams of the side's objects in view, and the refusal marker.
    void DrawOverlays(const CAMERA& camera);
    // The building preview while placing, with the side's object shaders, the marks of the tiles under it
    // (players/placement_marks.h), and its left and right clicks.
    void RenderPlacement(CONTROL_MOUSE& mouse, CAMERA& camera, SHADER& objectVS, SHADER& objectPS);
    // Selection by the left button: a press on an own object, or a rectangle dragged from open ground.
    void RenderSelection(CONTROL_MOUSE& mouse);
    // The panel with the buttons for the selection and the two counters; hidden while placing.
    void RenderPanel(CONTROL_MOUSE& mouse);
    // Draws a button in its slot (plain, highlighted under the cursor, or disabled) and tells whether an
    // enabled one was clicked.
    bool PanelButton(int32_t icon, int32_t slot, bool enabled, CONTROL_MOUSE& mouse);
    // A world point through the device's viewport, view and projection, truncated toward zero.
    SCREEN_POINT ProjectToScreen(const VECTOR3& point) const;
    // The cursor is over the minimap or the panel, where clicks belong to them and not to the map.
    bool InDeadZone(const CONTROL_MOUSE& mouse) const;

    PLAYER& side;                  // the human side; not owned
    int32_t placingType = 0;       // BUILDING_TYPE chosen on the panel
    bool dragging = false;         // a selection rectangle is being dragged
    bool placing = false;          // the placement preview is up
    SCREEN_POINT dragStart;        // where the rectangle began
    OBJECT_REF builder;            // the lone selected unit when the panel was last drawn; lays the building
    std::vector<COMMAND> commands; // made and not yet taken by the match, in the order made
    REFUSAL_MARKER refusal;        // where the last order no selected unit could carry out pointed
};

// ---- interface resources, from LoadInterfaceResources at start-up; null where creation failed

extern std::unique_ptr<LINE> uiLine;       // the selection rectangle
extern std::unique_ptr<SPRITE> uiSprite;   // the panel and its buttons
extern std::unique_ptr<TEXTURE> uiTexture; // "Media/textures/ui.dds": panel, counter bar, icons
extern std::unique_ptr<FONT> uiFont;       // the counters, "Arial Black" 20

void LoadInterfaceResources(DEVICE* device);
void ReleaseInterfaceResources();
