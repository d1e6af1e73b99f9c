#include "players/selection_panel.h"

#include "players/health_bars.h"

#include <algorithm>

std::vector<SELECTION_KIND> SelectedKinds(const PLAYER& side)
{
    int32_t counts[3] = {};
    for (const auto& object : side.objects)
        if (object->selected && !object->dead && !object->isBuilding && object->type >= 0 && object->type < 3)
            ++counts[object->type];
    std::vector<SELECTION_KIND> kinds;
    for (int32_t type = 0; type < 3; ++type)
        if (counts[type] > 0) kinds.push_back({type, counts[type]});
    return kinds;
}

void NarrowSelection(PLAYER& side, int32_t unitType)
{
    for (const auto& object : side.objects)
        object->selected =
            object->selected && !object->dead && !object->isBuilding && object->type == unitType;
}

std::string KindCountText(int32_t count)
{
    return "\x81\x7E" + std::to_string(count); // ×
}

TRAINING_VIEW TrainingViewOf(const MAPOBJECT* lastSelected, int32_t selected)
{
    if (selected != 1 || !lastSelected || !lastSelected->isBuilding) return {};
    const auto& building = static_cast<const BUILDING&>(*lastSelected);
    if (!building.training || building.dead) return {};
    return {true, building.trainType, TrainingShare(building)};
}

std::string TrainingText(float share)
{
    return std::to_string(int32_t(std::clamp(share, 0.0f, 1.0f) * 100.0f)) + "%";
}

bool MoneyAtCeiling(float resources)
{
    return resources >= MONEY_CEILING;
}

void DrawPanelBar(DEVICE& device, const RECT& area, float share, COLOR colour)
{
    device.Clear(1, &area, CLEAR_TARGET, 0xFF202020, 1.0f, 0);
    const int32_t width = area.right - area.left - 2;
    const RECT filled{area.left + 1, area.top + 1,
                      area.left + 1 + int32_t(float(width) * std::clamp(share, 0.0f, 1.0f)), area.bottom - 1};
    if (filled.right > filled.left) device.Clear(1, &filled, CLEAR_TARGET, colour, 1.0f, 0);
}
