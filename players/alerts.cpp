#include "players/alerts.h"

#include <algorithm>
#include <cmath>

bool ALERTS::Update(const PLAYER& human, float elapsed, const std::function<bool(const MAPOBJECT&)>& inView)
{
    now += double(elapsed);
    const double keep = std::max(ALERT_QUIET_SECONDS, ALERT_FLASH_SECONDS);
    std::erase_if(places, [this, keep](const ALERT& a) { return now - a.raised >= keep; });
    bool raised = false;
    std::unordered_map<uint32_t, int32_t> seen;
    seen.reserve(human.objects.size());
    for (const auto& object : human.objects)
    {
        seen[object->id.serial] = object->hitPoints;
        const auto before = hitPoints.find(object->id.serial);
        if (before == hitPoints.end() || object->hitPoints >= before->second || inView(*object)) continue;
        const MAP_POINT t = object->tile;
        const bool quiet = std::any_of(places.begin(), places.end(),
                                       [&](const ALERT& a) {
                                           return now - a.raised < ALERT_QUIET_SECONDS &&
                                                  TileDistance(a.tile, t.x, t.y) <= float(ALERT_RADIUS);
                                       });
        if (quiet) continue;
        places.push_back({t, now});
        last = t;
        raised = true;
    }
    hitPoints = std::move(seen);
    return raised;
}

std::optional<MAP_POINT> ALERTS::Last() const
{
    return last;
}

std::vector<ALERT> ALERTS::Flashing() const
{
    std::vector<ALERT> flashing;
    for (const ALERT& a : places)
        if (now - a.raised < ALERT_FLASH_SECONDS) flashing.push_back(a);
    return flashing;
}

void ALERTS::DrawOnMiniMap(LINE& line, RECT rect, int32_t columns, int32_t rows) const
{
    if (columns <= 0 || rows <= 0) return;
    const float width = float(rect.right - rect.left), height = float(rect.bottom - rect.top);
    line.SetWidth(2.0f);
    line.Begin();
    for (const ALERT& a : Flashing())
    {
        // Half a second a ping: a square that closes from 14 pixels to 3 on the place.
        const float phase = float(std::fmod(now - a.raised, 0.5) / 0.5);
        const float half = 14.0f - 11.0f * phase;
        const float x = float(rect.left) + (float(a.tile.x) + 0.5f) * width / float(columns);
        const float y = float(rect.top) + (float(a.tile.y) + 0.5f) * height / float(rows);
        const VECTOR2 square[5] = {{x - half, y - half},
                                   {x + half, y - half},
                                   {x + half, y + half},
                                   {x - half, y + half},
                                   {x - half, y - half}};
        line.Draw(square, 5, ALERT_FLASH_COLOUR);
    }
    line.End();
}
