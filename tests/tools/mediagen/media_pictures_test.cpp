// The generated pictures load through the game's image decoders at the sizes the game draws them, with
// the atlas cells, openings and transparent areas where the interface code expects them.
#include "media_folder.h"

#include "platform/image/image.h"
#include "platform/image/image_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

struct TEXEL
{
    float r, g, b, a;
    float Luminance() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
    float Saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

class PICTURE
{
  public:
    explicit PICTURE(const std::string& name)
    {
        std::string error;
        IMAGE decoded;
        EXPECT_TRUE(ReadImageFile(MediaPath(name), decoded, error)) << name << ": " << error;
        if (!ConvertImage(decoded, FORMAT::A8R8G8B8, image)) image = decoded;
    }
    uint32_t Width() const { return image.width; }
    uint32_t Height() const { return image.height; }
    TEXEL At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = image.levels[0].data() + (size_t(y) * image.width + x) * 4;
        return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    }
    // Share of the texels in [x0, x1) × [y0, y1) that pass the test.
    template <typename F> float Share(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, F test) const
    {
        int hits = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                hits += test(At(x, y));
        return float(hits) / float((x1 - x0) * (y1 - y0));
    }
    // Mean absolute colour difference between two equal-sized areas.
    float Difference(uint32_t ax, uint32_t ay, uint32_t bx, uint32_t by, uint32_t w, uint32_t h) const
    {
        float sum = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                TEXEL a = At(ax + x, ay + y), b = At(bx + x, by + y);
                sum += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
            }
        return sum / float(w * h);
    }

  private:
    IMAGE image;
};

bool Opaque(const TEXEL& t)
{
    return t.a > 0.95f;
}
bool Clear(const TEXEL& t)
{
    return t.a < 0.01f;
}

TEST(MediaPictures, EveryPictureLoadsAtAUsableSize)
{
    struct CASE
    {
        const char* name;
        uint32_t width, height; // 0: any power of two
    };
    const CASE cases[] = {
        {"heightmaps/hm.jpg", 0, 0}, {"textures/g.jpg", 0, 0},      {"textures/m.jpg", 0, 0},
        {"textures/s.jpg", 0, 0},    {"textures/me.jpg", 800, 600}, {"textures/me.dds", 0, 0},
        {"textures/ui.dds", 0, 0},   {"textures/mi.dds", 256, 256}, {"cursor/cs.dds", 0, 0},
        {"textures/1.dds", 0, 0},    {"textures/2.dds", 0, 0},      {"textures/3.dds", 0, 0},
        {"textures/5.dds", 0, 0},    {"textures/6.dds", 0, 0},      {"textures/7.dds", 0, 0},
        {"textures/8.dds", 0, 0},    {"textures/sm.dds", 0, 0},
    };
    for (const CASE& c : cases)
    {
        PICTURE p(c.name);
        if (c.width)
        {
            EXPECT_EQ(p.Width(), c.width) << c.name;
            EXPECT_EQ(p.Height(), c.height) << c.name;
        }
        else
        {
            EXPECT_GE(p.Width(), 32u) << c.name;
            EXPECT_EQ(p.Width() & (p.Width() - 1), 0u) << c.name << " is not a power of two wide";
            EXPECT_EQ(p.Height() & (p.Height() - 1), 0u) << c.name << " is not a power of two high";
        }
    }
}

// Mean luminance change between neighbouring texels, across (dx 1) or down (dy 1) the area.
float Roughness(const PICTURE& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t dx,
                uint32_t dy)
{
    float sum = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            sum += std::fabs(p.At(x + dx, y + dy).Luminance() - p.At(x, y).Luminance());
    return sum / float((x1 - x0) * (y1 - y0));
}

TEST(MediaPictures, MenuBackgroundHasNoBandAtTheTopAndNoStreaksDownTheMountains)
{
    PICTURE menu("textures/me.jpg");
    ASSERT_EQ(menu.Width(), 800u);
    ASSERT_EQ(menu.Height(), 600u);
    auto meanLuminance = [&](uint32_t y0, uint32_t y1)
    {
        float sum = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = 0; x < 800; ++x)
                sum += menu.At(x, y).Luminance();
        return sum / float(800 * (y1 - y0));
    };
    // the top rows darken only a little from the sky below them: no black strip behind the settings
    const float top = meanLuminance(0, 40), below = meanLuminance(40, 80);
    EXPECT_GT(top, 0.55f * below) << top << " at the top, " << below << " below";
    // the snowy faces change down the slopes, where snow gives way to rock, more than from column to
    // column; streaks running straight down would turn that round
    const float across = Roughness(menu, 300, 300, 790, 380, 1, 0),
                down = Roughness(menu, 300, 300, 790, 380, 0, 1);
    EXPECT_LT(across, 0.8f * down) << across << " across, " << down << " down";
}

TEST(MediaPictures, MenuItemsHaveANormalAndADifferentHighlightedCell)
{
    PICTURE atlas("textures/me.dds");
    ASSERT_GE(atlas.Width(), 200u);
    ASSERT_GE(atlas.Height(), 180u);
    for (uint32_t item = 0; item < 3; ++item)
    {
        uint32_t top = 60 * item;
        // a label: some solid text in each cell, and the highlight visibly changes the cell
        EXPECT_GT(atlas.Share(0, top, 200, top + 30, Opaque), 0.03f) << "item " << item;
        EXPECT_GT(atlas.Share(0, top + 30, 200, top + 60, Opaque), 0.03f) << "item " << item;
        EXPECT_GT(atlas.Difference(0, top, 0, top + 30, 200, 30), 0.1f) << "item " << item;
    }
    // nothing strays outside the six cells
    EXPECT_EQ(atlas.Share(0, 180, atlas.Width(), atlas.Height(), [](const TEXEL& t) { return !Clear(t); }),
              0.0f);
}

TEST(MediaPictures, InterfaceAtlasHoldsTheIconsPanelAndCounterBar)
{
    PICTURE ui("textures/ui.dds");
    ASSERT_GE(ui.Width(), 400u);
    ASSERT_GE(ui.Height(), 380u);
    const uint32_t iconLeft[6] = {0, 0, 0, 165, 165, 165};
    for (uint32_t icon = 0; icon < 6; ++icon)
    {
        uint32_t x = iconLeft[icon], y = 70 * (icon % 3);
        for (uint32_t variant = 0; variant < 3; ++variant)
            EXPECT_GT(ui.Share(x + 55 * variant, y, x + 55 * variant + 55, y + 70, Opaque), 0.85f)
                << "icon " << icon << " variant " << variant;
        EXPECT_GT(ui.Difference(x, y, x + 55, y, 55, 70), 0.05f) << "icon " << icon << ": highlight";
        // the disabled variant is the greyest of the three
        auto saturation = [&](uint32_t left)
        {
            float sum = 0;
            for (uint32_t j = 0; j < 70; ++j)
                for (uint32_t i = 0; i < 55; ++i)
                    sum += ui.At(left + i, y + j).Saturation();
            return sum;
        };
        EXPECT_LT(saturation(x + 110), 0.5f * saturation(x)) << "icon " << icon << ": disabled";
    }
    // the panel (drawn at (650, 430)) is open where the three button slots show through, solid elsewhere
    const uint32_t slots[3][4] = {{665, 440, 715, 510}, {730, 440, 785, 510}, {665, 520, 715, 590}};
    for (const auto& s : slots)
        EXPECT_EQ(ui.Share(s[0] - 650, s[1] - 430 + 210, s[2] - 650, s[3] - 430 + 210, Clear), 1.0f)
            << "slot at " << s[0] << ", " << s[1];
    EXPECT_EQ(ui.Share(0, 210, 150, 214, Opaque), 1.0f);  // top edge
    EXPECT_GT(ui.Share(80, 300, 135, 370, Opaque), 0.6f); // the free corner
    // the counter bar (150, 210, 400, 245), drawn at (10, −2): light under the black counter texts at
    // screen (80, 2) and (162, 2), 20 pixels high
    auto light = [](const TEXEL& t) { return t.a > 0.95f && t.Luminance() > 0.65f; };
    EXPECT_GT(ui.Share(150 + 72, 210 + 6, 150 + 130, 210 + 26, light), 0.9f);
    EXPECT_GT(ui.Share(150 + 154, 210 + 6, 150 + 235, 210 + 26, light), 0.9f);
}

TEST(MediaPictures, MinimapFrameIsOpenWhereTheMinimapShows)
{
    // drawn at (544, 0); the minimap fills (611, 9) … (791, 189)
    PICTURE frame("textures/mi.dds");
    EXPECT_EQ(frame.Share(611 - 544, 9, 791 - 544, 189, Clear), 1.0f);
    EXPECT_EQ(frame.Share(611 - 544 - 3, 20, 611 - 544, 180, Opaque), 1.0f); // left border
    EXPECT_EQ(frame.Share(791 - 544, 20, 791 - 544 + 3, 180, Opaque), 1.0f); // right border
    EXPECT_EQ(frame.Share(80, 189, 230, 192, Opaque), 1.0f);                 // bottom border
    EXPECT_EQ(frame.Share(0, 0, 40, 256, Clear), 1.0f);                      // the game shows through
}

TEST(MediaPictures, CursorCellsPointFromTheirTopLeft)
{
    PICTURE cursor("cursor/cs.dds");
    const uint32_t cells[5][2] = {{0, 0}, {0, 20}, {20, 20}, {0, 40}, {20, 40}};
    for (const auto& c : cells)
        EXPECT_GT(cursor.Share(c[0], c[1], c[0] + 20, c[1] + 20, [](const TEXEL& t) { return t.a > 0.5f; }),
                  0.05f)
            << "cell at " << c[0] << ", " << c[1];
    // the pointer's tip is the hot spot
    EXPECT_GT(cursor.At(0, 0).a + cursor.At(1, 1).a, 0.9f);
}

TEST(MediaPictures, EffectQuadsFadeOutBeforeTheirEdges)
{
    // every effect is drawn on a quad: a hard edge would show the quad
    for (const char* name : {"textures/1.dds", "textures/2.dds", "textures/3.dds", "textures/5.dds",
                             "textures/7.dds", "textures/8.dds", "textures/sm.dds"})
    {
        PICTURE p(name);
        uint32_t w = p.Width(), h = p.Height();
        auto faint = [](const TEXEL& t) { return t.a < 0.05f; };
        float border = (p.Share(0, 0, w, 1, faint) + p.Share(0, h - 1, w, h, faint) +
                        p.Share(0, 0, 1, h, faint) + p.Share(w - 1, 0, w, h, faint)) /
                       4;
        EXPECT_EQ(border, 1.0f) << name;
        EXPECT_GT(p.Share(0, 0, w, h, [](const TEXEL& t) { return t.a > 0.2f; }), 0.03f) << name;
    }
}

TEST(MediaPictures, TheSmokePuffIsASmallDenseKnotInItsSquare)
{
    // Each particle's square spans about four world units and shows at a few hundredths of opacity: a puff
    // that filled its square would merge a plume of a hundred into one grey cloud, and a thin one would
    // never stack up to be seen.
    PICTURE p("textures/sm.dds");
    uint32_t w = p.Width(), h = p.Height();
    EXPECT_LT(p.Share(0, 0, w, h, [](const TEXEL& t) { return t.a > 0.05f; }), 0.3f);
    EXPECT_GT(p.At(w / 2, h / 2).a, 0.8f);
    // lit from above: the top of the knot is brighter than its underside
    EXPECT_GT(p.At(w / 2, h / 2 - h / 8).r, p.At(w / 2, h / 2 + h / 8).r);
}

// Alpha of a square effect picture at radius r (1: the edge's middle) and angle a from its centre.
float AlphaAt(const PICTURE& p, float r, float a)
{
    const float half = p.Width() / 2.0f;
    return p.At(uint32_t(half + r * half * std::cos(a)), uint32_t(half + r * half * std::sin(a))).a;
}

TEST(MediaPictures, SelectionRingHasFourNotchesAndTheFireballIsRound)
{
    constexpr float pi = 3.14159265f;
    constexpr int steps = 720;
    // the marker turns under a square footprint: one notch toward each side, counted inside the ring
    PICTURE ring("textures/7.dds");
    int notches = 0;
    for (int i = 0; i < steps; ++i)
        notches += AlphaAt(ring, 0.72f, 2 * pi * i / steps) > 0.3f &&
                   AlphaAt(ring, 0.72f, 2 * pi * (i - 1) / steps) <= 0.3f;
    EXPECT_EQ(notches, 4);

    // four crossed quads show the fireball: a hot middle, and no rays, which would add up to a star
    // over the quads; rays at fixed angles show as a strong share of the light repeating 8 or 16 times
    // a turn
    PICTURE ball("textures/3.dds");
    EXPECT_GT(AlphaAt(ball, 0, 0), 0.9f);
    for (int repeats : {8, 16})
    {
        float total = 0, c = 0, s = 0;
        for (float r = 0.3f; r < 0.8f; r += 0.02f)
            for (int i = 0; i < steps; ++i)
            {
                float a = 2 * pi * i / steps, alpha = AlphaAt(ball, r, a);
                total += alpha, c += alpha * std::cos(repeats * a), s += alpha * std::sin(repeats * a);
            }
        EXPECT_LT(std::hypot(c, s), 0.03f * total) << repeats << " times a turn";
    }
}

TEST(MediaPictures, InterfaceCaptionsStayReadableWhenDisabledAndTheNameClearsTheBorder)
{
    PICTURE ui("textures/ui.dds");
    auto text = [](const TEXEL& t) { return t.a > 0.9f && t.Luminance() > 0.7f; };
    for (uint32_t icon = 0; icon < 6; ++icon)
    {
        uint32_t x = icon < 3 ? 0 : 165, y = 70 * (icon % 3);
        // a caption along the bottom of the normal button, and the disabled caption grey but light
        // enough to read on the darkened button
        EXPECT_GT(ui.Share(x + 9, y + 52, x + 46, y + 66, text), 0.1f) << "icon " << icon;
        auto readable = [](const TEXEL& t) { return t.a > 0.9f && t.Luminance() > 0.6f; };
        EXPECT_GT(ui.Share(x + 110 + 9, y + 52, x + 110 + 46, y + 66, readable), 0.1f) << "icon " << icon;
    }
    // the name under the panel's crest ends above the panel's border, which starts 4 texels from its edge
    EXPECT_GT(ui.Share(80, 210 + 140, 135, 210 + 160, text), 0.02f);
    EXPECT_EQ(ui.Share(80, 210 + 160, 135, 210 + 166, text), 0.0f);
}

// Mask value (0 … 1) at tile (x, y) of the 150 × 150 map, the picture scaled to the map as the game does.
class MASK
{
  public:
    MASK()
    {
        IMAGE decoded, scaled;
        std::string error;
        EXPECT_TRUE(ReadImageFile(MediaPath("heightmaps/hm.jpg"), decoded, error)) << error;
        EXPECT_TRUE(ResizeImage(decoded, 150, 150, scaled));
        EXPECT_TRUE(ConvertImage(scaled, FORMAT::L8, grey));
    }
    float At(int x, int y) const { return grey.levels[0][size_t(x) + size_t(y) * 150] / 255.0f; }

  private:
    IMAGE grey;
};

TEST(MediaPictures, MaskFlattensTheStartsAndJoinsThemByRoadsRoundTheRim)
{
    MASK mask;
    const int starts[4][2] = {{30, 30}, {120, 30}, {30, 120}, {120, 120}};
    for (const auto& s : starts)
    {
        // exactly black over the base's 17 × 17 square, so the whole square lies at height 0; white again
        // a few tiles beyond it toward the other bases, so the mask takes no more of the hills between
        // them than the base needs
        float brightest = 0;
        for (int y = s[1] - 8; y <= s[1] + 8; ++y)
            for (int x = s[0] - 8; x <= s[0] + 8; ++x)
                brightest = std::max(brightest, mask.At(x, y));
        EXPECT_EQ(brightest, 0.0f) << "start " << s[0] << ", " << s[1];
        const int inX = s[0] < 75 ? 14 : -14, inY = s[1] < 75 ? 14 : -14;
        for (const auto& [dx, dy] : {std::pair{inX, 0}, {0, inY}, {inX, inY}})
            EXPECT_GT(mask.At(s[0] + dx, s[1] + dy), 0.9f) << "start " << s[0] << ", " << s[1];
    }
    // white in the middle and on the straight ways between neighbouring bases; the roads that join the
    // bases bow out to the rim
    const struct
    {
        int x, y;
        bool road;
    } points[] = {{75, 75, false}, {75, 30, false}, {30, 75, false}, {120, 75, false}, {75, 120, false},
                  {75, 5, true},   {5, 75, true},   {144, 75, true}, {75, 144, true}};
    for (const auto& p : points)
        if (p.road)
            EXPECT_LT(mask.At(p.x, p.y), 0.1f) << p.x << ", " << p.y;
        else
            EXPECT_GT(mask.At(p.x, p.y), 0.9f) << p.x << ", " << p.y;
}

} // namespace
