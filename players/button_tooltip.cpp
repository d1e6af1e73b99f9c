/*
 * Works out why a panel button is refused, words the reasons and paints them in a box whose bottom
 * edge stays put while it grows upward. ButtonRefusals turns money, building counts and the unit
 * count into a bit mask, ButtonTooltipLines turns icon and mask into text, and DrawButtonTooltip
 * sizes the box by the number of lines before it fills, frames and letters it. PanelButtons in
 * human_control.cpp asks for the same mask, so a rule added here also switches the button.
 */
#include "players/button_tooltip.h"

#include "platform/utility/line.h"

namespace
{
constexpr int32_t BUILD_ICON = 3; // as the panel numbers its icons: units 0 … 2, buildings 3 … 5

// What each icon makes, Shift-JIS.
constexpr const char* MAKES[6] = {
    "\x94\x5f\x95\x76\x82\xf0\x8c\x50\x97\xfb\x82\xb7\x82\xe9",         // 農夫を訓練する
    "\x95\xba\x8e\x6d\x82\xf0\x8c\x50\x97\xfb\x82\xb7\x82\xe9",         // 兵士を訓練する
    "\x96\x82\x8f\x70\x8e\x74\x82\xf0\x8c\x50\x97\xfb\x82\xb7\x82\xe9", // 魔術師を訓練する
    "\x8f\xe9\x8a\xd9\x82\xf0\x8c\x9a\x82\xc4\x82\xe9",                 // 城館を建てる
    "\x95\xba\x8e\xc9\x82\xf0\x8c\x9a\x82\xc4\x82\xe9",                 // 兵舎を建てる
    "\x96\x82\x93\x83\x82\xf0\x8c\x9a\x82\xc4\x82\xe9",                 // 魔塔を建てる
};
constexpr const char* COST_LABEL = "\x94\xef\x97\x70"; // 費用
// By BUTTON_REFUSAL bit.
constexpr const char* REASONS[4] = {
    "\x82\xa8\x8b\xe0\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1", // お金が足りません
    "\x8f\xe9\x8a\xd9\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7",         // 城館が必要です
    "\x95\xba\x8e\xc9\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7",         // 兵舎が必要です
    "\x83\x86\x83\x6a\x83\x62\x83\x67\x90\x94\x82\xaa\x8f\xe3\x8c\xc0\x82\xc5\x82\xb7", // ユニット数が上限です
};

constexpr int32_t LINE_HEIGHT = 20, PADDING = 6;
constexpr int32_t BOX_RIGHT = 795, BOX_BOTTOM = 424, BOX_WIDTH = 230;
constexpr COLOR BOX_FILL = 0xFF101828, BOX_EDGE = 0xFFC8A050;
constexpr COLOR NAME_COLOUR = 0xFFFFFFFF, COST_COLOUR = 0xFFE8C878, REASON_COLOUR = 0xFFFF70FF;

bool IsBuildingIcon(int32_t icon)
{
    return icon >= BUILD_ICON;
}
} // namespace

std::unique_ptr<FONT> tooltipFont;

uint32_t ButtonRefusals(const PLAYER& side, const PANEL_COUNTS& counts, int32_t icon)
{
    if (icon < 0 || icon > 5) return 0;
    const bool building = IsBuildingIcon(icon);
    // Icon 4 becomes building type 1 while icon 1 stays unit type 1, so the type number alone is
    // ambiguous and building has to go with it into GetCost.
    const int32_t type = building ? icon - BUILD_ICON : icon;
    uint32_t refusals = 0;
    // A side that holds exactly the cost is refused. Train in command.cpp tests it the same way;
    // loosening only one of the two would light a button whose order is then dropped.
    if (!(GetCost(type, building) < side.resources)) refusals |= REFUSED_MONEY;
    if (building && type != TOWNHALL && counts.livingBuildings[TOWNHALL] == 0)
        refusals |= REFUSED_NO_TOWNHALL;
    // The reasons add up: a tower with neither building standing and too little money gives 1 + 2
    // + 4 = 7.
    if (building && type == TOWER && counts.livingBuildings[BARRACKS] == 0) refusals |= REFUSED_NO_BARRACKS;
    if (!building && counts.unitsTowardLimit >= side.unitLimit) refusals |= REFUSED_UNIT_LIMIT;
    return refusals;
}

std::vector<std::string> ButtonTooltipLines(int32_t icon, uint32_t refusals)
{
    if (icon < 0 || icon > 5) return {};
    const bool building = IsBuildingIcon(icon);
    std::vector<std::string> lines{
        MAKES[icon], std::string(COST_LABEL) + " " +
                         MoneyCounterText(GetCost(building ? icon - BUILD_ICON : icon, building))};
    // Bit n picks REASONS[n], so that table must keep the order of the enum's values. Mask 5
    // (money and barracks) adds REASONS[0] and REASONS[2].
    for (uint32_t bit = 0; bit < 4; ++bit)
        if (refusals >> bit & 1) lines.emplace_back(REASONS[bit]);
    return lines;
}

RECT ButtonTooltipBox(size_t lineCount)
{
    // Two lines make 2 * 20 + 2 * 6 = 52 pixels, which puts the top at 424 - 52 = 372.
    const int32_t height = int32_t(lineCount) * LINE_HEIGHT + 2 * PADDING;
    return {BOX_RIGHT - BOX_WIDTH, BOX_BOTTOM - height, BOX_RIGHT, BOX_BOTTOM};
}

void DrawButtonTooltip(const PLAYER& side, const PANEL_COUNTS& counts,
                       const std::vector<PANEL_BUTTON>& buttons, const CONTROL_MOUSE& mouse)
{
    for (const PANEL_BUTTON& button : buttons)
    {
        const RECT slot = PanelSlotRect(button.slot);
        if (!mouse.IsInside(slot.left, slot.top, slot.right, slot.bottom)) continue;
        const uint32_t refusals = ButtonRefusals(side, counts, button.icon);
        const std::vector<std::string> lines = ButtonTooltipLines(button.icon, refusals);
        const RECT box = ButtonTooltipBox(lines.size());
        if (side.device) side.device->Clear(1, &box, CLEAR_TARGET, BOX_FILL, 1.0f, 0);
        if (uiLine)
        {
            // The box's right and bottom lie just outside the filled pixels, so one is taken off
            // to keep the outline on the fill. The first corner is repeated as the fifth point to
            // close it.
            const float l = float(box.left), t = float(box.top), r = float(box.right - 1),
                        b = float(box.bottom - 1);
            const VECTOR2 edge[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
            uiLine->SetWidth(1.0f);
            uiLine->Draw(edge, 5, BOX_EDGE);
        }
        // Without a font the empty box still shows, and the search ends here just as it does after
        // the text.
        if (!tooltipFont) return;
        int32_t y = box.top + PADDING;
        for (size_t i = 0; i < lines.size(); ++i, y += LINE_HEIGHT)
        {
            const COLOR colour = i == 0 ? NAME_COLOUR : i == 1 ? COST_COLOUR : REASON_COLOUR;
            tooltipFont->DrawText(lines[i], {box.left + PADDING, y, box.right - PADDING, y + LINE_HEIGHT},
                                  TEXT_NOCLIP, colour);
        }
        return;
    }
}
