#include "terrain/heightmap.h"

#include "platform/device.h"
#include "platform/image/texture_loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float IntegerNoise(int32_t n)
{
    // Unsigned arithmetic: the hash relies on wrapping multiplication.
    uint32_t u = static_cast<uint32_t>(n);
    u ^= u << 13;
    uint32_t r = (u * (u * u * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return static_cast<float>(1.0 - r / 1073741824.0);
}

namespace
{
// The half-cosine weight of b at t, and the blend of a and b by it: CosineInterpolate in two parts, so
// that a weight worked out once gives every blend at that t the same bits.
float CosineWeight(float t)
{
    float angle = t * 3.14159265f;
    float c = std::cos(angle);
    return (1.0f - c) * 0.5f;
}

float Blend(float a, float b, float f)
{
    return (1.0f - f) * a + f * b;
}
} // namespace

float CosineInterpolate(float a, float b, float t)
{
    return Blend(a, b, CosineWeight(t));
}

// base^exponent by repeated squaring; the rounding of the octave amplitudes depends on this order.
static float PowerBySquaring(float base, int32_t exponent)
{
    float result = 1.0f;
    while (exponent > 0)
    {
        if (exponent & 1) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

void HEIGHTMAP::Create(int32_t columns_, int32_t rows_, float maxHeight_)
{
    columns = std::max(columns_, 0);
    rows = std::max(rows_, 0);
    maxHeight = maxHeight_;
    heights.assign(static_cast<size_t>(columns) * rows, 0.0f);
}

void HEIGHTMAP::Free()
{
    heights.clear();
    heights.shrink_to_fit();
}

float HEIGHTMAP::HeightAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= columns || y >= rows || heights.empty()) return 0.0f;
    return heights[x + static_cast<size_t>(y) * columns];
}

void HEIGHTMAP::LoadFromLevels(const uint8_t* bytes, int32_t pitch)
{
    if (heights.empty()) return; // freed: the grid keeps its size but has nowhere to write
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            heights[j + static_cast<size_t>(i) * columns] =
                static_cast<float>(bytes[static_cast<size_t>(i) * pitch + j]) / 255.0f * maxHeight;
}

void HEIGHTMAP::FillPerlin(int32_t seed, float zoom, float persistence, int32_t octaves)
{
    if (heights.empty()) return;
    // A point's lattice cell and its place in it depend on its column alone along x and on its row alone
    // along y, octave by octave: each is worked out once per column or row, a cosine each, instead of
    // once per point.
    struct AXIS_STEP
    {
        uint32_t cell; // the lattice cell's index along the axis
        float weight;  // the half-cosine weight of the far lattice line
    };
    const size_t count = static_cast<size_t>(std::max(octaves, 0));
    auto axis = [&](int32_t points)
    {
        std::vector<AXIS_STEP> steps(count * static_cast<size_t>(points));
        for (int32_t p = 0; p < points; ++p)
        {
            float at = zoom * (static_cast<float>(p) / static_cast<float>(points));
            for (size_t k = 0; k < count; ++k)
            {
                float f = PowerBySquaring(2.0f, static_cast<int32_t>(k)) * at;
                int32_t cell = static_cast<int32_t>(f);
                steps[static_cast<size_t>(p) * count + k] = {static_cast<uint32_t>(cell),
                                                             CosineWeight(f - static_cast<float>(cell))};
            }
        }
        return steps;
    };
    const std::vector<AXIS_STEP> across = axis(columns), down = axis(rows);
    std::vector<float> amplitudes(count);
    for (size_t k = 0; k < count; ++k)
        amplitudes[k] = PowerBySquaring(persistence, static_cast<int32_t>(k));
    for (int32_t i = 0; i < rows; ++i)
    {
        const AXIS_STEP* row = &down[static_cast<size_t>(i) * count];
        for (int32_t j = 0; j < columns; ++j)
        {
            const AXIS_STEP* column = &across[static_cast<size_t>(j) * count];
            float sum = 0.0f;
            for (size_t k = 0; k < count; ++k)
            {
                int32_t n =
                    static_cast<int32_t>(column[k].cell + 57u * row[k].cell + static_cast<uint32_t>(seed));
                float top = Blend(IntegerNoise(n), IntegerNoise(n + 1), column[k].weight);
                float bottom = Blend(IntegerNoise(n + 57), IntegerNoise(n + 58), column[k].weight);
                float value = Blend(top, bottom, row[k].weight);
                sum += value * amplitudes[k];
            }
            // Clamp before the conversion: a float beyond the int range has no defined truncation.
            float scaled = std::clamp(128.0f + 128.0f * sum, 0.0f, 255.0f);
            int32_t level = static_cast<int32_t>(scaled);
            heights[j + static_cast<size_t>(i) * columns] = static_cast<float>(level) / 255.0f * maxHeight;
        }
    }
}

void HEIGHTMAP::LowerBy(float amount)
{
    maxHeight = 0.0f;
    for (float& h : heights)
    {
        h -= amount;
        if (h < 0.0f) h = 0.0f;
        if (h > maxHeight) maxHeight = h;
    }
}

void HEIGHTMAP::MultiplyBy(const HEIGHTMAP& other)
{
    if (heights.empty()) return;
    for (int32_t i = 0; i < rows; ++i)
    {
        for (int32_t j = 0; j < columns; ++j)
        {
            float e = 1.0f;
            if (j < other.columns && i < other.rows)
                // A grid cut flat by LowerBy has maxHeight 0; its heights are all 0, and so is the factor
                // (instead of 0 / 0 spreading NaN through the whole map).
                e = other.maxHeight == 0.0f ? 0.0f : other.HeightAt(j, i) / other.maxHeight;
            float& h = heights[j + static_cast<size_t>(i) * columns];
            // This grid cut flat has maxHeight 0 too: its heights are all 0 and stay so, where its own
            // normalising would divide 0 by 0.
            h = maxHeight == 0.0f ? e * h : maxHeight * (e * (h / maxHeight));
        }
    }
}

bool LoadLevels(DEVICE& device, const std::string& file, int32_t columns, int32_t rows,
                std::vector<uint8_t>& levels)
{
    if (columns <= 0 || rows <= 0) return false;
    std::string error;
    std::unique_ptr<TEXTURE> texture =
        LoadTextureScaled(device, file, static_cast<uint32_t>(columns), static_cast<uint32_t>(rows), 1,
                          USAGE::DYNAMIC, FORMAT::L8, error);
    LOCKED_RECT locked;
    if (!texture || !texture->LockRect(0, locked, LOCK_READONLY)) return false;
    levels.resize(static_cast<size_t>(columns) * rows);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(&levels[static_cast<size_t>(y) * columns],
                    static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                    static_cast<size_t>(columns));
    texture->UnlockRect(0);
    return true;
}

int32_t HEIGHTMAP::LoadFromImage(DEVICE& device, const std::string& file)
{
    std::fill(heights.begin(), heights.end(), 0.0f);
    std::vector<uint8_t> levels;
    if (!LoadLevels(device, file, columns, rows, levels)) return RESULT_FAIL;
    LoadFromLevels(levels.data(), columns);
    return RESULT_OK;
}
