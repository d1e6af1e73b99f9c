/*
 * Pins down the height grid from the noise up: values and ranges of the noise and its
 * interpolation, fills checked against a reference, then the operations that read, load, cut,
 * scale and free a grid. The heights and maxHeight belong together: maxHeight is the height that
 * level 255 stands for when a grid is filled or loaded, and the divisor when one grid scales
 * another.
 */
#include "reference.h"
#include "terrain/heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

TEST(IntegerNoise, GivesTheKnownValuesAndStaysInRange)
{
    EXPECT_FLOAT_EQ(IntegerNoise(0), -0.28179097f);
    EXPECT_FLOAT_EQ(IntegerNoise(1), -0.22637305f);
    EXPECT_FLOAT_EQ(IntegerNoise(2), 0.29363289f);
    // Both ends of the 32-bit range are tried; the lowest is written as a subtraction because
    // 2147483648 does not fit an int. The range is half open: 1 may occur, -1 may not.
    for (int32_t n : {-2147483647 - 1, -1, 57, 1999, 2147483647})
    {
        float value = IntegerNoise(n);
        EXPECT_GT(value, -1.0f) << n;
        EXPECT_LE(value, 1.0f) << n;
    }
}

TEST(CosineInterpolate, RunsFromAToB)
{
    EXPECT_FLOAT_EQ(CosineInterpolate(2.0f, 6.0f, 0.0f), 2.0f);
    // Halfway the cosine weight is (1 - cos(π/2)) / 2 = 0.5, so the result is 2 + 0.5 × 4 = 4.
    EXPECT_NEAR(CosineInterpolate(2.0f, 6.0f, 0.5f), 4.0f, 1e-6f);
    EXPECT_NEAR(CosineInterpolate(2.0f, 6.0f, 1.0f), 6.0f, 1e-6f);
}

TEST(FillPerlin, TwoByTwoGridGivesTheKnownLevels)
{
    // With a maximum of 255 a height equals its level, so the expected numbers are the levels
    // themselves.
    HEIGHTMAP grid(2, 2, 255.0f);
    grid.FillPerlin(0, 1.0f, 0.5f, 1);
    EXPECT_EQ(grid.heights, (std::vector<float>{91, 95, 123, 125}));
}

// The fills of a match's map (base, detail and vegetation noise on 150 × 150), odd sizes and zooms, and
// no octave at all: the same bits as working every point out on its own.
TEST(FillPerlin, GivesTheHeightsOfTheFillPointByPoint)
{
    struct CASE
    {
        int32_t columns, rows, seed;
        float zoom, persistence;
        int32_t octaves;
    } cases[] = {{150, 150, 1999, 1.0f, 0.7f, 7}, {150, 150, 17, 2.5f, 0.8f, 3},
                 {150, 150, 999, 5.5f, 0.9f, 7},  {37, 91, -5, 3.3f, 1.7f, 9},
                 {1, 1, 4, 1.0f, 0.5f, 2},        {20, 10, 3, 1.0f, 0.5f, 0}};
    for (const CASE& c : cases)
    {
        HEIGHTMAP fast(c.columns, c.rows, 20.0f), literal(c.columns, c.rows, 20.0f);
        fast.FillPerlin(c.seed, c.zoom, c.persistence, c.octaves);
        ReferenceFillPerlin(literal, c.seed, c.zoom, c.persistence, c.octaves);
        // The vectors are compared without a tolerance, so a fill that sums its octaves in another
        // order may already fail here.
        EXPECT_EQ(fast.heights, literal.heights) << c.columns << " × " << c.rows << ", seed " << c.seed;
    }
}

TEST(FillPerlin, EveryHeightIsOneOf256StepsEvenWhenTheOctavesOverflow)
{
    HEIGHTMAP grid(40, 30, 20.0f);
    grid.FillPerlin(1234, 3.0f, 2.5f, 7); // persistence above 1 drives the sum far past ±1
    for (float h : grid.heights)
    {
        // Undoes the scaling to the maximum of 20: a height of 4 is 4 / 20 × 255 = level 51.
        float level = h / 20.0f * 255.0f;
        EXPECT_GE(level, -1e-3f);
        EXPECT_LE(level, 255.0f + 1e-3f);
        EXPECT_NEAR(level, std::round(level), 1e-3f);
    }
}

TEST(HeightAt, IsZeroOutsideTheGrid)
{
    HEIGHTMAP grid(3, 2, 1.0f);
    // A height other than 0 everywhere, so that a read that lands inside the grid by mistake
    // shows.
    std::fill(grid.heights.begin(), grid.heights.end(), 0.5f);
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {-1, -1}};
    for (const auto& p : outside)
        EXPECT_EQ(grid.HeightAt(p[0], p[1]), 0.0f) << p[0] << "," << p[1];
    // The last column and row still count as inside; {3, 0} and {0, 2} above are the first points
    // past them.
    EXPECT_EQ(grid.HeightAt(2, 1), 0.5f);
    grid.Free();
    EXPECT_EQ(grid.HeightAt(0, 0), 0.0f);
}

// A freed grid keeps its size but no heights: filling, loading or scaling it must write nothing.
TEST(Free, LeavesAGridThatFillingLoadingAndScalingDoNotWriteInto)
{
    const uint8_t levels[6] = {255, 255, 255, 255, 255, 255};
    HEIGHTMAP other(3, 2, 1.0f);
    std::fill(other.heights.begin(), other.heights.end(), 1.0f);
    const std::pair<const char*, std::function<void(HEIGHTMAP&)>> operations[] = {
        {"FillPerlin", [](HEIGHTMAP& grid) { grid.FillPerlin(7, 1.0f, 0.5f, 3); }},
        {"LoadFromLevels", [&](HEIGHTMAP& grid) { grid.LoadFromLevels(levels, 3); }},
        {"MultiplyBy", [&](HEIGHTMAP& grid) { grid.MultiplyBy(other); }},
    };
    for (const auto& [name, apply] : operations)
    {
        // A new grid for each operation, so that one writing into it cannot affect the check of
        // the next.
        HEIGHTMAP grid(3, 2, 1.0f);
        grid.Free();
        apply(grid);
        EXPECT_TRUE(grid.heights.empty()) << name;
        EXPECT_EQ(grid.HeightAt(1, 1), 0.0f) << name;
    }
}

TEST(LowerBy, CutsAtTheFloorAndTakesTheLargestHeightLeft)
{
    HEIGHTMAP grid(2, 2, 2.0f);
    // The floor is 0 and a height equal to the cut ends on it: 0.5 and 0.8 become 0, 1.0 leaves
    // 0.2, and 2.0 leaves 1.2, the new maxHeight.
    grid.heights = {0.5f, 0.8f, 1.0f, 2.0f};
    grid.LowerBy(0.8f);
    EXPECT_EQ(grid.heights[0], 0.0f);
    EXPECT_EQ(grid.heights[1], 0.0f);
    EXPECT_NEAR(grid.heights[2], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(grid.maxHeight, 1.2f);

    HEIGHTMAP low(2, 2, 2.0f);
    low.heights = {0.1f, 0.2f, 0.3f, 0.4f};
    low.LowerBy(0.8f);
    EXPECT_EQ(low.heights, (std::vector<float>(4, 0.0f)));
    EXPECT_EQ(low.maxHeight, 0.0f);
}

TEST(MultiplyBy, ScalesByTheOtherGridsNormalisedHeight)
{
    HEIGHTMAP base(2, 1, 20.0f), other(2, 1, 2.0f);
    // The other grid's heights are taken as shares of its maxHeight: 10 × 1 / 2 = 5 and 20 × 0 / 2
    // = 0. The base keeps its maxHeight of 20 although its largest height is now 5.
    base.heights = {10.0f, 20.0f};
    other.heights = {1.0f, 0.0f};
    base.MultiplyBy(other);
    EXPECT_FLOAT_EQ(base.heights[0], 5.0f);
    EXPECT_EQ(base.heights[1], 0.0f);
    EXPECT_EQ(base.maxHeight, 20.0f);
}

// A grid lowered to nothing has maxHeight 0, whether it is the one scaled or the one scaling by: either
// would divide 0 by 0.
TEST(MultiplyBy, AGridCutFlatGivesZeroNotNaN)
{
    for (bool cutBase : {false, true})
    {
        HEIGHTMAP base(2, 2, 20.0f), detail(2, 2, 2.0f);
        base.heights = {5.0f, 10.0f, 15.0f, 20.0f};
        detail.heights = {0.1f, 0.2f, 0.3f, 0.4f};
        // Each cut is deeper than the grid's largest height, 25 against 20 and 0.8 against 0.4, so
        // its maxHeight drops to 0. A NaN would fail the comparison below, since it equals
        // nothing.
        if (cutBase)
            base.LowerBy(25.0f);
        else
            detail.LowerBy(0.8f);
        base.MultiplyBy(detail);
        EXPECT_EQ(base.heights, (std::vector<float>(4, 0.0f))) << (cutBase ? "base cut" : "detail cut");
    }
}

TEST(LoadFromLevels, ReadsEachRowThroughThePitch)
{
    HEIGHTMAP grid(2, 2, 2.0f);
    // Two levels a row, then two bytes of padding that must be skipped. Level 51 gives 51 / 255 ×
    // 2 = 0.4 and 102 gives 0.8; a 99 read by mistake would give about 0.78.
    const uint8_t bytes[] = {255, 0, 99, 99, 51, 102, 99, 99};
    grid.LoadFromLevels(bytes, 4);
    EXPECT_FLOAT_EQ(grid.HeightAt(0, 0), 2.0f);
    EXPECT_EQ(grid.HeightAt(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(grid.HeightAt(0, 1), 0.4f);
    EXPECT_FLOAT_EQ(grid.HeightAt(1, 1), 0.8f);
}
