#include "terrain/ground_maps.h"
#include "terrain/progress_texts.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cstring>

constexpr int32_t GROUND_TYPES = 3; // grass, stone, snow: the channels blue, green, red

namespace
{

// The tiles' rule (grass below 0.3, snow from 7) applied to any height.
int32_t GroundOfHeight(float height)
{
    return height < 0.3f ? 0 : height < 7.0f ? 1 : 2;
}

// The height between tile centres, bilinear, held at the map's edge; heights are the tiles', row-major.
float HeightBetweenTiles(const TERRAIN& terrain, const std::vector<float>& heights, float x, float y)
{
    x = std::clamp(x, 0.0f, static_cast<float>(terrain.columns - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(terrain.rows - 1));
    const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    const int32_t x1 = std::min(x0 + 1, terrain.columns - 1), y1 = std::min(y0 + 1, terrain.rows - 1);
    const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
    auto at = [&](int32_t i, int32_t j) { return heights[i + static_cast<size_t>(j) * terrain.columns]; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

} // namespace

std::vector<uint8_t> ComputeAlphaMap(const TERRAIN& terrain)
{
    const int32_t size = GROUND_MAP_SIZE, pitch = size * 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * size, 0);
    if (terrain.columns <= 0 || terrain.rows <= 0 || terrain.tiles.empty()) return bytes;
    // Each pixel weighs the grounds found at SAMPLES × SAMPLES points around its map point, with the
    // heights taken between the tiles: the borders follow the hills' smooth contours and fade over about
    // a tile and a half, instead of stepping along the tile grid.
    constexpr int32_t SAMPLES = 4;
    constexpr float SPREAD = 0.5f; // tiles between two sample points
    // The tiles' heights side by side: 16 samples a pixel read four each.
    std::vector<float> heights(terrain.tiles.size());
    for (size_t t = 0; t < heights.size(); ++t)
        heights[t] = terrain.tiles[t].height;
    for (int32_t i = 0; i < size; ++i)
    {
        for (int32_t j = 0; j < size; ++j)
        {
            const float fx = static_cast<float>(j) / size * static_cast<float>(terrain.columns);
            const float fy = static_cast<float>(i) / size * static_cast<float>(terrain.rows);
            int32_t count[GROUND_TYPES] = {};
            for (int32_t b = 0; b < SAMPLES; ++b)
                for (int32_t a = 0; a < SAMPLES; ++a)
                {
                    const float ox = (static_cast<float>(a) - (SAMPLES - 1) * 0.5f) * SPREAD;
                    const float oy = (static_cast<float>(b) - (SAMPLES - 1) * 0.5f) * SPREAD;
                    ++count[GroundOfHeight(HeightBetweenTiles(terrain, heights, fx + ox, fy + oy))];
                }
            // the weights add up to 255, what rounding leaves over going to the ground most seen
            uint8_t* pixel = &bytes[static_cast<size_t>(i) * pitch + 4 * j];
            int32_t total = 0, most = 0;
            for (int32_t t = 0; t < GROUND_TYPES; ++t)
            {
                pixel[t] = static_cast<uint8_t>(count[t] * 255 / (SAMPLES * SAMPLES));
                total += pixel[t];
                if (count[t] > count[most]) most = t;
            }
            pixel[most] = static_cast<uint8_t>(pixel[most] + 255 - total);
        }
    }
    return bytes;
}

void UploadRows(TEXTURE& texture, const std::vector<uint8_t>& bytes, int32_t rowBytes)
{
    LOCKED_RECT locked;
    if (!texture.LockRect(0, locked, LOCK_NONE)) return;
    const int32_t rowCount = static_cast<int32_t>(bytes.size()) / rowBytes;
    for (int32_t y = 0; y < rowCount; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                    bytes.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
    texture.UnlockRect(0);
}

void TERRAIN::BuildAlphaMap()
{
    ShowProgress(TEXT_ALPHA, 0.0f);
    alphaMap.reset();
    alphaBytes = ComputeAlphaMap(*this);
    if (!device) return;
    for (auto& patch : patches)
        patch->SortFacesByGround(*this);
    alphaMap = device->CreateTexture(GROUND_MAP_SIZE, GROUND_MAP_SIZE, 1, USAGE::DYNAMIC, FORMAT::A8R8G8B8);
    if (alphaMap) UploadRows(*alphaMap, alphaBytes, GROUND_MAP_SIZE * 4);
}
