/*
 * Turns the mouse into the human side's selection and commands, and draws the panel, the placement
 * preview and the marks that go with them. Orders are not carried out here but appended to
 * commands. RenderPanel remembers a lone selected unit as builder, and a click on a building icon
 * sets placing; from then on HandleCommands and RenderPanel return at once and RenderPlacement
 * owns the mouse buttons until a site is chosen or the placement is called off. RenderSelection
 * keeps a drag going from frame to frame through dragging and dragStart.
 */
#include "players/human_control.h"

#include "platform/image/texture_loader.h"
#include "players/button_tooltip.h"
#include "players/placement_marks.h"
#include "players/unit_limit.h"
#include "players/selection_panel.h"
#include "terrain/terrain.h"

#include <algorithm>

// Null until LoadInterfaceResources has run with a device; the drawing code tests the line, the
// sprite and the font and goes without any that is missing.
std::unique_ptr<LINE> uiLine;
std::unique_ptr<SPRITE> uiSprite;
std::unique_ptr<TEXTURE> uiTexture;
std::unique_ptr<FONT> uiFont;

namespace
{
constexpr uint32_t CLICK_DELAY = 300; // ms
constexpr COLOR OPAQUE_WHITE = 0xFFFFFFFF;
constexpr COLOR OPAQUE_BLACK = 0xFF000000;
constexpr float PI = 3.14159265f;

constexpr RECT buttonSlots[3] = {{665, 440, 715, 510}, {730, 440, 785, 510}, {665, 520, 715, 590}};
// Each icon's plain look; the highlighted one lies 55 texels to its right, the disabled one 110.
constexpr RECT iconSources[6] = {{0, 0, 55, 70},    {0, 70, 55, 140},    {0, 140, 55, 210},
                                 {165, 0, 220, 70}, {165, 70, 220, 140}, {165, 140, 220, 210}};
// Icon 1 lies at 0 … 55 across the texture, its highlighted look at 55 … 110 and its disabled look
// at 110 … 165, where the plain looks of the building icons begin.
constexpr int32_t HIGHLIGHT_SHIFT = 55, DISABLED_SHIFT = 110;
constexpr int32_t BUILD_ICON = 3; // icon of building type t is BUILD_ICON + t

constexpr RECT panelSource{0, 210, 150, 380};
constexpr VECTOR3 panelPosition{650, 430, 0};
constexpr RECT counterBarSource{150, 210, 400, 245};
constexpr VECTOR3 counterBarPosition{10, -2, 0};
// Cleared behind the buttons so that the ground never shows through the panel's holes.
constexpr RECT buttonField{660, 440, 790, 590};
// Beside the icon of the unit a lone selected building trains, in the next slot under its share in figures:
// its progress.
constexpr RECT trainingBar{733, 484, 783, 496};
constexpr COLOR TRAINING_BAR_COLOUR = 0xFF40A0FF;

// Farther than any box on the map: the starting best distance of a pick.
constexpr float FAR_AWAY = 100000.0f;

RECT Shifted(RECT r, int32_t dx)
{
    r.left += dx;
    r.right += dx;
    return r;
}

// The side shaders' lighting, as every side object is lit.
VECTOR3 DirectionToSun()
{
    return Vec3Normalize({0.5f, 1.0f, -0.5f});
}
} // namespace

// Takes all the panel's figures in one pass over the side's list. lastSelected is a plain pointer
// into that list, good only while the object stays in it, and names the whole selection only when
// selected is 1.
PANEL_COUNTS CountForPanel(const PLAYER& side)
{
    PANEL_COUNTS counts;
    for (const auto& object : side.objects)
    {
        // Counted before the dead are skipped, so a selected ruin still counts as selected and
        // PanelButtons has to test for it.
        if (object->selected)
        {
            ++counts.selected;
            counts.lastSelected = object.get();
        }
        if (object->dead) continue;
        if (object->isBuilding)
        {
            if (object->type >= 0 && object->type < 3) ++counts.livingBuildings[object->type];
        }
        else
            ++counts.livingUnits;
    }
    counts.unitsTowardLimit = counts.livingUnits + UnitsOutsideList(side);
    return counts;
}

std::vector<PANEL_BUTTON> PanelButtons(const PLAYER& side, const PANEL_COUNTS& counts)
{
    const MAPOBJECT* s = counts.lastSelected;
    // Buttons belong to a lone selected object; with several selected, RenderPanel uses the same
    // slots for the kinds of unit instead.
    if (counts.selected != 1 || !s) return {};
    auto on = [&](int32_t icon) { return ButtonRefusals(side, counts, icon) == 0; };
    if (!s->isBuilding)
    {
        if (s->type != FARMER) return {};
        return {{BUILD_ICON + TOWNHALL, 0, on(BUILD_ICON + TOWNHALL)},
                {BUILD_ICON + BARRACKS, 1, on(BUILD_ICON + BARRACKS)},
                {BUILD_ICON + TOWER, 2, on(BUILD_ICON + TOWER)}};
    }
    // A ruin that is still selected would take the money and never train.
    const auto& building = static_cast<const BUILDING&>(*s);
    // The same conditions under which Train in command.cpp refuses, so no button is offered for an
    // order that would be dropped.
    if (building.dead || building.training || building.progress < 1.0f) return {};
    // The unit a building trains has its own type number.
    return {{s->type, 0, on(s->type)}};
}

// A slot outside 0 … 2 gives the first slot's rectangle, so the table is never read past its end.
RECT PanelSlotRect(int32_t slot)
{
    return buttonSlots[slot >= 0 && slot < 3 ? slot : 0];
}

std::string MoneyCounterText(float resources)
{
    // Fractions are cut off, not rounded: 12.37 shows as 123.
    return std::to_string(int32_t(resources * 10.0f));
}

std::string UnitCounterText(int32_t units, int32_t unitLimit)
{
    return std::to_string(units) + " / " + std::to_string(unitLimit);
}

// Clicks here belong to the minimap or the panel; HandleCommands and RenderSelection leave them
// alone.
bool HUMAN_CONTROL::InDeadZone(const CONTROL_MOUSE& mouse) const
{
    return mouse.IsInside(611, 9, 791, 189) || mouse.IsInside(650, 430, 800, 600); // minimap, panel
}

// Makes one command from a right click: an attack on the nearest enemy whose box the cursor's ray
// meets, or else a move to the tile under the cursor, given to the selected units.
void HUMAN_CONTROL::HandleCommands(CONTROL_MOUSE& mouse, const std::vector<std::unique_ptr<PLAYER>>& sides,
                                   CAMERA& camera)
{
    // While a building is being placed the right button calls the placement off, which
    // RenderPlacement handles.
    if (placing || !mouse.RightDown() || InDeadZone(mouse)) return;
    if (side.device)
    {
        // Set before the ray is taken, so that the device holds this camera's matrices and not
        // whatever was drawn with last.
        side.device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
        side.device->SetTransform(MATRIX_SLOT::VIEW, camera.ComputeView());
        side.device->SetTransform(MATRIX_SLOT::PROJECTION, camera.ComputeProjection());
    }
    RAY ray = mouse.ComputeRay();
    mouse.SetClickDelay(CLICK_DELAY);

    // Dead enemies still in their side's list count: the attack on one ends at once.
    float best = FAR_AWAY;
    MAPOBJECT* target = nullptr;
    for (const auto& other : sides)
    {
        if (!other || other->team == side.team) continue;
        for (const auto& object : other->objects)
        {
            BOX box = object->GetBoundingBox();
            float d = ray.DistanceToBox(box.boxMax, box.boxMin);
            // Only a positive distance below the best so far replaces the target, so of several
            // boxes along the ray the nearest wins.
            if (d > 0 && d < best) best = d, target = object.get();
        }
    }
    COMMAND command;
    command.kind = target ? COMMAND_KIND::ATTACK : COMMAND_KIND::MOVE;
    command.side = side.team;
    if (target)
        command.object = target->id;
    else
        command.tile = {mouse.TileX(), mouse.TileY()};
    for (const auto& object : side.objects)
        if (!object->isBuilding && object->selected) command.units.push_back(object->id);
    // With no unit selected the click does nothing, not even show a refusal.
    if (command.units.empty()) return;
    // A refused order is marked on the ground, at the target or the chosen tile, and never reaches
    // the list of commands.
    if (OrderIsRefused(command, sides))
        refusal.Show(target ? target->worldPos : side.terrain->TileToWorld(command.tile.x, command.tile.y),
                     INTERFACE_CLOCK::now());
    else
        commands.push_back(std::move(command));
}

void HUMAN_CONTROL::DrawOverlays(const CAMERA& camera)
{
    for (const auto& object : side.objects)
    {
        BOX box = object->GetBoundingBox();
        // ringPhase counts in turns, so 0.25 becomes a quarter circle, about 1.57 radians.
        if (!camera.CullBox(box.boxMax, box.boxMin)) object->DrawOverlay(side.ringPhase * 2 * PI);
    }
    if (side.device) refusal.Draw(*side.device, INTERFACE_CLOCK::now());
}

// Shows the chosen building at the cursor's tile and turns a left click into a build command. The
// same allowed value decides whether the click counts and which colour the preview takes, so the
// two cannot disagree within a frame.
void HUMAN_CONTROL::RenderPlacement(CONTROL_MOUSE& mouse, CAMERA& camera, SHADER& objectVS, SHADER& objectPS)
{
    if (!placing) return;
    int32_t x = mouse.TileX(), y = mouse.TileY();
    // Made anew for each frame at the tile under the cursor and destroyed when this call ends.
    BUILDING preview(placingType, side.team, true, x, y, side.terrain, &side, false, side.device);
    preview.visible = true;
    bool allowed = CanPlaceBuilding(placingType, x, y, side.terrain);
    const std::vector<TILE_MARK> marks =
        side.terrain ? PlacementMarks(placingType, x, y, *side.terrain) : std::vector<TILE_MARK>{};
    // The marks are drawn in two passes around the preview, this one before it and the one with
    // true after it.
    if (side.device && side.terrain) DrawPlacementMarks(*side.device, *side.terrain, marks, false);

    if (mouse.LeftDown())
    {
        mouse.SetClickDelay(CLICK_DELAY);
        // A click on a forbidden site leaves the placement running, so the player can try another
        // tile.
        if (allowed)
        {
            // The builder may have died or gone into another building since it was chosen; the match
            // then drops the command.
            if (std::shared_ptr<MAPOBJECT> farmer = builder.lock())
            {
                COMMAND command;
                command.kind = COMMAND_KIND::BUILD;
                command.side = side.team;
                command.object = farmer->id;
                command.type = placingType;
                command.tile = {x, y};
                commands.push_back(std::move(command));
            }
            // Ends the placement even when the builder no longer exists and no command was made.
            placing = false;
        }
    }
    else if (mouse.RightDown())
    {
        placing = false;
        mouse.SetClickDelay(CLICK_DELAY);
    }

    // Runs in the frame of the click too: the preview is drawn once more and is gone from the next
    // frame on.
    objectVS.SetMatrix(objectVS.GetConstant("matVP"),
                       MatrixMultiply(camera.ComputeView(), camera.ComputeProjection()));
    objectVS.SetVector3(objectVS.GetConstant("DirToSun"), DirectionToSun());
    const COLOR_VALUE& c = side.colour;
    objectPS.SetVector4(objectPS.GetConstant("tmCol"), {c.r, c.g, c.b, c.a});
    if (side.device && side.terrain) side.device->SetTexture(1, side.terrain->m_pFogOfWarTexture.get());
    objectVS.Activate();
    objectPS.Activate();
    objectVS.SetVector4(objectVS.GetConstant("vertexCol"),
                        allowed ? VECTOR4{0, 1, 0, 1} : VECTOR4{1, 0, 1, 1}); // REFUSED_COLOUR
    objectVS.SetMatrix(objectVS.GetConstant("matW"), preview.GetWorldMatrix());
    preview.Render();
    objectVS.Deactivate();
    objectPS.Deactivate();
    if (side.device && side.terrain) DrawPlacementMarks(*side.device, *side.terrain, marks, true);
}

// Runs each frame while the left button is held. A press on one of the side's objects selects it;
// a press on nothing starts a rectangle, and the following frames select the units inside it.
void HUMAN_CONTROL::RenderSelection(CONTROL_MOUSE& mouse)
{
    // Letting go only ends the drag; the selection made in the last frame stays.
    if (!mouse.LeftDown())
    {
        dragging = false;
        return;
    }
    // Returns before the selection is cleared, so a click on the panel keeps it. A drag whose
    // cursor wanders over the panel or minimap holds its last selection until the cursor comes
    // out.
    if (InDeadZone(mouse)) return;
    // Cleared and rebuilt in each frame the button is held, so units drop out again as the
    // rectangle shrinks.
    for (const auto& object : side.objects)
        object->selected = false;

    int32_t mx = mouse.CursorX(), my = mouse.CursorY();
    if (dragging)
    {
        // Sorted, so a drag may go any way: from x = 300 back to x = 100 still spans 100 … 300.
        int32_t x0 = std::min(dragStart.x, mx), x1 = std::max(dragStart.x, mx);
        int32_t y0 = std::min(dragStart.y, my), y1 = std::max(dragStart.y, my);
        if (uiLine)
        {
            VECTOR2 outline[5] = {{float(x0), float(y0)},
                                  {float(x1), float(y0)},
                                  {float(x1), float(y1)},
                                  {float(x0), float(y1)},
                                  {float(x0), float(y0)}};
            uiLine->SetWidth(1.0f);
            uiLine->Begin();
            uiLine->Draw(outline, 5, OPAQUE_WHITE);
            uiLine->End();
        }
        for (const auto& object : side.objects)
        {
            if (object->isBuilding || object->dead) continue;
            // A unit is caught by the projected point of its position, not by its outline, so one
            // that only reaches into the rectangle stays unselected.
            SCREEN_POINT p = ProjectToScreen(object->worldPos);
            if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) object->selected = true;
        }
        return;
    }

    if (side.device) side.device->SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
    RAY ray = mouse.ComputeRay();
    float best = FAR_AWAY;
    MAPOBJECT* hit = nullptr;
    for (const auto& object : side.objects)
    {
        if (object->dead) continue;
        BOX box = object->GetBoundingBox();
        float d = ray.DistanceToBox(box.boxMax, box.boxMin);
        // Buildings can be picked here, unlike in the rectangle, but only the side's own objects
        // are tried and the nearest wins.
        if (d >= 0 && d < best) best = d, hit = object.get();
    }
    if (hit)
        hit->selected = true;
    else
    {
        // The rectangle is drawn and applied from the next frame on, if the button is still held.
        dragging = true;
        dragStart = {mx, my};
    }
}

// Draws the panel and acts on its clicks in the same pass. The order matters: cleared field,
// icons, panel picture over them, then the training bar and the texts, and the tooltip on top of
// all.
void HUMAN_CONTROL::RenderPanel(CONTROL_MOUSE& mouse)
{
    if (placing) return;
    if (side.device) side.device->Clear(1, &buttonField, CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0);

    // Taken once, before any click is handled, so the figures, the buttons and the tooltip of one
    // frame agree; a selection narrowed below shows in the counts from the next frame.
    PANEL_COUNTS counts = CountForPanel(side);
    if (uiSprite) uiSprite->Begin(SPRITE_ALPHABLEND);
    // Kept up to date for any lone unit, though only a farmer gets building icons. It stays fixed
    // during placement because this method then returns early, so the farmer chosen first is the
    // one sent.
    if (counts.selected == 1 && !counts.lastSelected->isBuilding) builder = counts.lastSelected->Ref();
    const std::vector<PANEL_BUTTON> buttons = PanelButtons(side, counts);
    for (const PANEL_BUTTON& button : buttons)
    {
        if (!PanelButton(button.icon, button.slot, button.enabled, mouse)) continue;
        // A building icon only starts the placement, since its command still needs a site; a unit
        // icon has all its command needs and queues it at once.
        if (button.icon >= BUILD_ICON)
        {
            placingType = button.icon - BUILD_ICON;
            placing = true;
        }
        else
        {
            COMMAND command;
            command.kind = COMMAND_KIND::TRAIN;
            command.side = side.team;
            command.object = counts.lastSelected->id;
            command.type = button.icon;
            commands.push_back(std::move(command));
        }
    }
    const std::vector<SELECTION_KIND> kinds =
        counts.selected > 1 ? SelectedKinds(side) : std::vector<SELECTION_KIND>{};
    // Slot i is also the index into buttonSlots, so SelectedKinds must give no more than three
    // kinds. With several objects selected buttons is empty, which leaves the slots free.
    for (size_t i = 0; i < kinds.size(); ++i)
        if (PanelButton(kinds[i].type, int32_t(i), true, mouse)) NarrowSelection(side, kinds[i].type);
    const TRAINING_VIEW training = TrainingViewOf(counts.lastSelected, counts.selected);
    if (training.shown && uiSprite)
    {
        // The first slot is free for this icon, because PanelButtons offers nothing for a building
        // that is training.
        const VECTOR3 at{float(buttonSlots[0].left), float(buttonSlots[0].top), 0};
        uiSprite->Draw(uiTexture.get(), &iconSources[training.unitType], nullptr, &at, OPAQUE_WHITE);
    }
    if (uiSprite)
    {
        // Drawn after the icons, so that they show through the holes of the panel picture.
        uiSprite->Draw(uiTexture.get(), &panelSource, nullptr, &panelPosition, OPAQUE_WHITE);
        uiSprite->Draw(uiTexture.get(), &counterBarSource, nullptr, &counterBarPosition, OPAQUE_WHITE);
        uiSprite->End();
    }
    // Waits for the sprite's End, since a sprite may hold its drawing back until then and would
    // cover the bar.
    if (training.shown && side.device)
        DrawPanelBar(*side.device, trainingBar, training.share, TRAINING_BAR_COLOUR);
    if (uiFont)
    {
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            const RECT& r = buttonSlots[i];
            // At the icon's top, shadowed, clear of the name it carries at its foot.
            const std::string count = KindCountText(kinds[i].count);
            // The black copy, one pixel right and down, must come before the white one.
            uiFont->DrawText(count, {r.left + 1, r.top + 1, r.right + 1, r.top + 25},
                             TEXT_CENTER | TEXT_NOCLIP, OPAQUE_BLACK);
            uiFont->DrawText(count, {r.left, r.top, r.right, r.top + 24}, TEXT_CENTER | TEXT_NOCLIP,
                             OPAQUE_WHITE);
        }
        if (training.shown)
            uiFont->DrawText(
                TrainingText(training.share),
                {buttonSlots[1].left, buttonSlots[1].top + 12, buttonSlots[1].right, buttonSlots[1].top + 36},
                TEXT_CENTER | TEXT_NOCLIP, OPAQUE_WHITE);
        // With TEXT_NOCLIP only the left and top of the rectangle place the text, so right and
        // bottom may stay 0.
        uiFont->DrawText(MoneyCounterText(side.resources), {80, 2, 0, 0}, TEXT_NOCLIP,
                         MoneyAtCeiling(side.resources) ? MONEY_FULL_COLOUR : MONEY_COUNTER_COLOUR);
        uiFont->DrawText(UnitCounterText(counts.unitsTowardLimit, side.unitLimit), {162, 2, 0, 0}, TEXT_NOCLIP,
                         OPAQUE_BLACK);
    }
    // Gets the counts the buttons were judged by, so the reasons it lists match the look of the
    // icon under the cursor.
    DrawButtonTooltip(side, counts, buttons, mouse);
}

// Draws one icon in its plain, highlighted or disabled look and tells whether it was clicked in
// this frame. Both tables are indexed directly, so icon must lie in 0 … 5 and slot in 0 … 2.
bool HUMAN_CONTROL::PanelButton(int32_t icon, int32_t slot, bool enabled, CONTROL_MOUSE& mouse)
{
    const RECT& r = buttonSlots[slot];
    RECT source = iconSources[icon];
    bool hover = mouse.IsInside(r.left, r.top, r.right, r.bottom);
    bool clicked = false;
    // A disabled button does not ask for the click at all, so it neither acts on it nor sets the
    // click delay.
    if (!enabled)
        source = Shifted(source, DISABLED_SHIFT);
    else
    {
        if (mouse.Clicked(r.left, r.top, r.right, r.bottom))
        {
            mouse.SetClickDelay(CLICK_DELAY);
            clicked = true;
        }
        if (hover) source = Shifted(source, HIGHLIGHT_SHIFT);
    }
    if (uiSprite)
    {
        VECTOR3 position{float(r.left), float(r.top), 0};
        uiSprite->Draw(uiTexture.get(), &source, nullptr, &position, OPAQUE_WHITE);
    }
    return enabled && clicked;
}

// Takes a point in world coordinates through the matrices the device holds at the moment, so it
// fits the picture only after the camera's have been set. Without a device it gives a default
// point.
SCREEN_POINT HUMAN_CONTROL::ProjectToScreen(const VECTOR3& point) const
{
    if (!side.device) return {};
    const DEVICE& device = *side.device;
    VECTOR3 p = Vec3Project(point, device.GetViewport(), device.GetTransform(MATRIX_SLOT::PROJECTION),
                            device.GetTransform(MATRIX_SLOT::VIEW), MatrixIdentity());
    return {int32_t(p.x), int32_t(p.y)};
}

// Without a device it does nothing and every resource stays null.
void LoadInterfaceResources(DEVICE* device)
{
    if (!device) return;
    uiLine = std::make_unique<LINE>(*device);
    uiSprite = std::make_unique<SPRITE>(*device);
    std::string error;
    uiTexture = LoadTexture(*device, "Media/textures/ui.dds", error);
    uiFont = FONT::Create(*device, 20, 0, "Arial Black");
    tooltipFont = FONT::Create(*device, 16, 0, "Arial Black");
}

// Lets go in the reverse order of loading and leaves every pointer null, so the drawing code's
// tests still hold afterwards and a second call does nothing.
void ReleaseInterfaceResources()
{
    tooltipFont.reset();
    uiFont.reset();
    uiTexture.reset();
    uiSprite.reset();
    uiLine.reset();
}
