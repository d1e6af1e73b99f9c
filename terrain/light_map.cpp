#include "terrain/cell_ray.h"
#include "terrain/ground_maps.h"
#include "terrain/progress_texts.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Slack, in tiles and world units, that keeps every triangle a rounded ray test could still report
// inside the cells the walk visits.
constexpr float WALK_MARGIN = 1e-3f;
// More than the rounding of any height the walk works out along a ray can stray from the straight line it
// lies on, while the line's heights over the map stay below LINE_SCALE (a few float operations each, an
// error of a few millionths of that at most); a steeper sun or taller map walks without stopping early.
constexpr float LINE_SLACK = 1e-2f;
constexpr float LINE_SCALE = 1000.0f;
// Lines, in rows (times 1 + the ray's drift a column), that a cell's band reaches beyond its corners.
constexpr float BAND_SLACK = 0.05f;

SHADOW_CASTER::SHADOW_CASTER(const TERRAIN& terrain_) : terrain(terrain_)
{
    const int32_t cellColumns = std::max(terrain.columns - 1, 0), cellRows = std::max(terrain.rows - 1, 0);
    cellPatch.assign(static_cast<size_t>(cellColumns) * cellRows, -1);
    cellTop.assign(cellPatch.size(), 0.0f);
    heights.resize(terrain.tiles.size());
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = terrain.tiles[i].height;
    for (int32_t y = 0; y < cellRows; ++y)
    {
        const float* above = &heights[static_cast<size_t>(y) * terrain.columns];
        const float* below = above + terrain.columns;
        for (int32_t x = 0; x < cellColumns; ++x)
        {
            float top = std::max({above[x], above[x + 1], below[x], below[x + 1]});
            cellTop[y + static_cast<size_t>(x) * cellRows] = top;
            highest = std::max(highest, top);
            tallest = std::max(tallest, std::fabs(top));
        }
    }
    // A walk that can stop early moves to higher columns, rising by `rise` a column, along its line.
    sun = terrain.sunDirection;
    rise = sun.x > 0.0f ? sun.y / sun.x : 0.0f;
    drift = sun.x > 0.0f ? sun.z / sun.x : 0.0f;
    stopsEarly = sun.x > 0.0f && sun.y >= 0.0f && std::isfinite(drift) &&
                 tallest + rise * static_cast<float>(cellColumns) < LINE_SCALE;
    if (stopsEarly) BuildBands(cellColumns, cellRows);
    // The first patch in list order that holds a cell is the one whose mesh has its triangles.
    for (int32_t p = static_cast<int32_t>(terrain.patches.size()) - 1; p >= 0; --p)
    {
        const TERRAIN_PATCH& patch = *terrain.patches[p];
        for (int32_t y = std::max(patch.y0, 0); y < std::min(patch.y1, cellRows); ++y)
            for (int32_t x = std::max(patch.x0, 0); x < std::min(patch.x1, cellColumns); ++x)
                cellPatch[x + static_cast<size_t>(y) * cellColumns] = p;
    }
    boxHit.assign(terrain.patches.size(), -1);
}

void SHADOW_CASTER::BuildBands(int32_t cellColumns, int32_t cellRows)
{
    // A cell spans lines from row + drift · column at one corner to that at the opposite one; the walk's
    // margins and the rounding of a ray's rows and line widen that by far less than bandSlack.
    const float steep = std::fabs(drift);
    const float bandSlack = BAND_SLACK * (1.0f + steep);
    // Bands a row wide, or as wide as a steep drift so that there stay about as many as rows and columns.
    const float bandWidth = std::max(1.0f, steep);
    bandBase = std::min(0.0f, drift * static_cast<float>(cellColumns)) - bandSlack - bandWidth;
    bandScale = 1.0f / bandWidth;
    const float lines =
        static_cast<float>(cellRows) + steep * static_cast<float>(cellColumns) + 2.0f * bandSlack;
    bands = static_cast<int32_t>(lines * bandScale) + 3;
    const float none = -std::numeric_limits<float>::infinity();
    bandStops.assign(static_cast<size_t>(bands) * cellColumns, {none, none});
    auto bandOf = [&](float line) { return FloorToInt((line - bandBase) * bandScale); };
    // Bands a row wide are shifted by whole rows: row y's are row 0's plus y, with no floor per cell (what
    // rounding the shortcut skips is far inside bandSlack).
    const bool rowWide = bandScale == 1.0f;
    for (int32_t x = 0; x < cellColumns; ++x)
    {
        BAND_STOP* stops = &bandStops[static_cast<size_t>(x) * bands];
        const float* tops = &cellTop[static_cast<size_t>(x) * cellRows];
        const float left = drift * static_cast<float>(x), right = drift * static_cast<float>(x + 1);
        const float low = std::min(left, right) - bandSlack, high = std::max(left, right) + 1.0f + bandSlack;
        const float lowered = rise * static_cast<float>(x);
        const int32_t firstOfRow0 = bandOf(low), lastOfRow0 = bandOf(high);
        for (int32_t y = 0; y < cellRows; ++y)
        {
            const float top = tops[y] - lowered;
            const float row = static_cast<float>(y);
            const int32_t first = rowWide ? firstOfRow0 + y : bandOf(row + low);
            const int32_t last = rowWide ? lastOfRow0 + y : bandOf(row + high);
            for (int32_t b = std::max(first, 0), end = std::min(last, bands - 1); b <= end; ++b)
                stops[b].column = std::max(stops[b].column, top);
        }
    }
    // What the walk compares with: the line must clear those corners by the walk's margins.
    std::vector<float> ahead(bands, none);
    for (int32_t x = cellColumns - 1; x >= 0; --x)
    {
        BAND_STOP* stops = &bandStops[static_cast<size_t>(x) * bands];
        for (int32_t b = 0; b < bands; ++b)
        {
            ahead[b] = std::max(ahead[b], stops[b].column);
            stops[b].ahead = ahead[b] + WALK_MARGIN + LINE_SLACK;
            stops[b].column = stops[b].column + WALK_MARGIN + LINE_SLACK;
        }
    }
}

bool SHADOW_CASTER::InShadow(const VECTOR3& origin)
{
    const int32_t cellColumns = terrain.columns - 1, cellRows = terrain.rows - 1;
    if (cellColumns <= 0 || cellRows <= 0) return false;

    // Beyond tEnd the ray is higher than any point of the terrain.
    float tEnd = static_cast<float>(cellColumns + cellRows) * 4.0f;
    if (sun.y > 0.0f) tEnd = std::min(tEnd, (highest - origin.y) / sun.y + WALK_MARGIN);
    if (tEnd < 0.0f) tEnd = 0.0f;
    const float tStart = 0.0f;

    for (int32_t p : boxTested)
        boxHit[p] = -1;
    boxTested.clear();
    auto boxTest = [&](int32_t p)
    {
        if (boxHit[p] < 0)
        {
            const TERRAIN_PATCH& patch = *terrain.patches[p];
            boxHit[p] = BoxBoundProbe(patch.boxMin, patch.boxMax, origin, sun) ? 1 : 0;
            boxTested.push_back(p);
        }
        return boxHit[p] == 1;
    };

    // Tile coordinates along the ray: column X = world x, row Y = −world z.
    auto columnAt = [&](float t) { return origin.x + sun.x * t; };
    auto rowAt = [&](float t) { return -origin.z - sun.z * t; };
    float xLo = std::min(columnAt(tStart), columnAt(tEnd)), xHi = std::max(columnAt(tStart), columnAt(tEnd));
    int32_t cx0 = std::max(FloorToInt(xLo - WALK_MARGIN), 0);
    int32_t cx1 = std::min(FloorToInt(xHi + WALK_MARGIN), cellColumns - 1);
    // Where the ray would stand over column 0 on the straight line its heights over the columns' near
    // edges lie on (each column's lowest point is at or above that line, a clamped first one too).
    const float lineBase = origin.y - rise * (origin.x + WALK_MARGIN);
    // The band of the ray's line holds every cell the walk can visit; a ray off every band visits none
    // the tables know of, and walks without them.
    const BAND_STOP* band = nullptr;
    if (stopsEarly)
    {
        const float at = (-origin.z + drift * origin.x - bandBase) * bandScale;
        if (at >= 0.0f && at < static_cast<float>(bands)) band = &bandStops[FloorToInt(at)];
    }
    for (int32_t cx = cx0; cx <= cx1; ++cx)
    {
        // A rising ray heading for higher columns stands at least lineBase + rise · x' high over column
        // x', so when that line clears every cell of its band lowered by its own column's rise, every
        // such cell would fail its own height test below: from this column on the walk is done, and in
        // this column alone there is nothing to test.
        if (band)
        {
            const BAND_STOP& stop = band[static_cast<size_t>(cx) * bands];
            if (lineBase > stop.ahead) break;
            if (lineBase > stop.column) continue;
        }
        // The stretch of the ray over this column of cells.
        float ta = tStart, tb = tEnd;
        if (sun.x != 0.0f)
        {
            ta = (static_cast<float>(cx) - WALK_MARGIN - origin.x) / sun.x;
            tb = (static_cast<float>(cx + 1) + WALK_MARGIN - origin.x) / sun.x;
            if (ta > tb) std::swap(ta, tb);
            ta = std::max(ta, tStart - WALK_MARGIN);
            tb = std::min(tb, tEnd);
            if (ta > tb) continue;
        }
        float lowest = origin.y + sun.y * std::min(ta, tb);
        if (sun.y < 0.0f) lowest = origin.y + sun.y * tb;
        float yLo = std::min(rowAt(ta), rowAt(tb)), yHi = std::max(rowAt(ta), rowAt(tb));
        int32_t cy0 = std::max(FloorToInt(yLo - WALK_MARGIN), 0);
        int32_t cy1 = std::min(FloorToInt(yHi + WALK_MARGIN), cellRows - 1);
        for (int32_t cy = cy0; cy <= cy1; ++cy)
        {
            if (lowest > cellTop[cy + static_cast<size_t>(cx) * cellRows] + WALK_MARGIN) continue;
            const size_t cell = cx + static_cast<size_t>(cy) * cellColumns;
            int32_t p = cellPatch[cell];
            if (p < 0 || !terrain.patches[p]->mesh) continue;
            if (CellIsHit(cx, cy, origin) && boxTest(p)) return true;
        }
    }
    return false;
}

bool SHADOW_CASTER::CellIsHit(int32_t x, int32_t y, const VECTOR3& origin) const
{
    const float* above = &heights[static_cast<size_t>(y) * terrain.columns];
    return CellRayMeets(CellCorners(x, y, above, above + terrain.columns), origin, sun);
}

void SHADOW_CASTER::ShadeRow(int32_t c, uint8_t* row)
{
    const int32_t cellColumns = terrain.columns - 1, cellRows = terrain.rows - 1;
    if (cellColumns <= 0 || cellRows <= 0) return;
    const float size = static_cast<float>(GROUND_MAP_SIZE);
    for (int32_t j = 0; j < GROUND_MAP_SIZE; ++j)
    {
        float fx = static_cast<float>(j) / size * static_cast<float>(terrain.columns);
        float fy = static_cast<float>(c) / size * static_cast<float>(terrain.rows);
        int32_t cx = static_cast<int32_t>(fx), cy = static_cast<int32_t>(fy);
        if (cx >= cellColumns || cy >= cellRows) continue;
        int32_t p = cellPatch[cx + static_cast<size_t>(cy) * cellColumns];
        if (p < 0) continue;
        // GroundRayDistance's answer, the corners read from the plain heights.
        auto cornersOf = [this](int32_t x, int32_t y)
        {
            const float* above = &heights[static_cast<size_t>(y) * terrain.columns];
            return CellCorners(x, y, above, above + terrain.columns);
        };
        float distance = GroundDistance(*terrain.patches[p], {fx, 10000.0f, -fy}, cornersOf);
        if (distance < 0.0f) continue;
        if (InShadow({fx, 10000.0f - distance + 0.01f, -fy})) row[j] = LIGHT_SHADOW;
    }
}

void BlurLightMap(std::vector<uint8_t>& bytes)
{
    const int32_t size = GROUND_MAP_SIZE;
    std::vector<uint8_t> scratch = bytes;
    for (int32_t i = 1; i < size - 1; ++i)
    {
        for (int32_t j = 1; j < size - 1; ++j)
        {
            size_t at = static_cast<size_t>(i) * size + j;
            int32_t sum = bytes[at] + bytes[at - 1] + bytes[at + 1] + bytes[at - size] + bytes[at + size];
            scratch[at] = static_cast<uint8_t>(sum / 5);
        }
    }
    bytes.swap(scratch);
}

void TERRAIN::BuildLightMap()
{
    lightMap.reset();
    lightBytes.assign(static_cast<size_t>(GROUND_MAP_SIZE) * GROUND_MAP_SIZE, LIGHT_SUN);
    SHADOW_CASTER caster(*this);
    for (int32_t c = 0; c < GROUND_MAP_SIZE; ++c)
    {
        ShowProgress(TEXT_THANKS, static_cast<float>(c) / static_cast<float>(GROUND_MAP_SIZE));
        caster.ShadeRow(c, &lightBytes[static_cast<size_t>(c) * GROUND_MAP_SIZE]);
    }
    for (int32_t k = 0; k < 3; ++k)
    {
        ShowProgress(TEXT_LIGHT, static_cast<float>(k) / 3.0f);
        BlurLightMap(lightBytes);
    }
    if (!device) return;
    lightMap = device->CreateTexture(GROUND_MAP_SIZE, GROUND_MAP_SIZE, 1, USAGE::DYNAMIC, FORMAT::L8);
    if (lightMap) UploadRows(*lightMap, lightBytes, GROUND_MAP_SIZE);
}
