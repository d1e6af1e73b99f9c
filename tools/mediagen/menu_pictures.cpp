// The main menu: the 800 × 600 background painting (a valley at dusk under snowy peaks, a watchtower on
// the hill, the title) and the item atlas with each label in a normal and a highlighted cell. The atlas
// cells are 200 × 30: item i normal at (0, 60·i), highlighted 30 texels below.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"
#include "tools/mediagen/text_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Height of a mountain range silhouette at column x, in pixels from the top.
float Ridge(float x, float base, float amplitude, float scale, uint32_t seed)
{
    float f = Fractal(x / scale, 0.5f, seed, 5, 0.55f);
    float sharp = 1 - std::fabs(2 * ValueNoise(x / (scale * 0.6f), 3.5f, seed + 9) - 1);
    return base - amplitude * (0.6f * f + 0.4f * sharp * sharp);
}

PICTURE Background()
{
    constexpr int w = 800, h = 600;
    PICTURE out(w, h);
    const float horizon = 360;
    // sky: deep blue overhead into a warm glow at the horizon, the sun low on the left
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float t = Clamp01(y / horizon);
            RGBA c = Mix(Rgb(0x1B2541), Rgb(0x4F5C86), SmoothStep(0, 0.6f, t));
            c = Mix(c, Rgb(0xE89A5C), SmoothStep(0.55f, 1.0f, t));
            float sun = std::exp(-(std::pow(x - 230.0f, 2) + std::pow(y - 330.0f, 2)) / (2 * 90.0f * 90.0f));
            c = Mix(c, Rgb(0xFFD9A0), sun * 0.8f);
            float cloud = SmoothStep(0.55f, 0.8f, Fractal(x / 160.0f, y / 40.0f, 61, 5));
            c = Mix(c, Mix(Rgb(0x5A4A6A), Rgb(0xF0B080), t), cloud * 0.45f * (1 - t * 0.3f));
            out.At(x, y) = c;
        }
    out.Disc(230, 330, 26, Rgb(0xFFF1D0, 0.95f), 2);
    // three ranges, far to near: paler and bluer with distance
    struct RANGE
    {
        float base, amplitude, scale;
        uint32_t seed;
        RGBA rock, snow;
        float snowLine;
    };
    const RANGE ranges[] = {
        {350, 150, 260, 62, Rgb(0x7A7FA0), Rgb(0xE6E2EE), 60},
        {390, 120, 180, 63, Rgb(0x4F5672), Rgb(0xD8D6E2), 42},
        {440, 90, 140, 64, Rgb(0x323A4C), Rgb(0xB9BCCB), 24},
    };
    constexpr int margin = 200; // the slopes below a ridge are judged from this far beyond the picture
    for (const RANGE& r : ranges)
    {
        std::vector<float> tops(w + 2 * margin);
        for (int x = 0; x < int(tops.size()); ++x)
            tops[x] = Ridge(float(x - margin), r.base, r.amplitude, r.scale, r.seed);
        for (int x = 0; x < w; ++x)
        {
            float top = tops[x + margin];
            for (int y = int(top); y < h; ++y)
            {
                float cover = Clamp01(y + 1 - top);
                float depth = y - top;
                // the ridges fall away to both sides: faces slanting down to the left catch the low sun
                // there, those slanting right lie in shade; gullies follow the slant, not the plumb line
                // the ridge judged over a span that widens with depth, so a peak's lit and shaded
                // faces part along a line running down and out from it, not straight down
                int span = 4 + int(depth * 0.6f);
                float slope = (tops[std::min(x + span, w - 1 + margin) + margin] -
                               tops[std::max(x - span, -margin) + margin]) /
                              float(2 * span);
                float toSun = Clamp01(0.5f - 1.2f * slope);
                float gully = Fractal((x + 0.8f * depth) / 18.0f, depth / 26.0f, r.seed + 3, 3);
                float face = Fractal(x / 45.0f, y / 45.0f, r.seed + 4, 3);
                float lit = 0.55f + 0.45f * toSun + 0.2f * face + 0.12f * (gully - 0.5f);
                RGBA c = Scale(r.rock, lit);
                float line = r.snowLine * (0.55f + 0.7f * Fractal(x / 35.0f, 0.5f, r.seed + 5, 3)) *
                             (0.8f + 0.4f * gully);
                float snowy = 1 - SmoothStep(line * 0.8f, line, depth);
                float high = SmoothStep(r.base - r.amplitude * 0.3f, r.base - r.amplitude * 0.45f,
                                        y + 40 * (gully - 0.5f));
                c = Mix(c, Scale(r.snow, 0.8f + 0.3f * face), snowy * high);
                out.Blend(x, y, c, cover);
            }
        }
    }
    // haze in the valley
    for (int y = 380; y < 480; ++y)
        for (int x = 0; x < w; ++x)
            out.Blend(x, y, Rgb(0xC99A7A), 0.35f * std::exp(-std::pow((y - 440) / 30.0f, 2)));
    // near hills, green in the last light, with a tower on the left hill
    for (int x = 0; x < w; ++x)
    {
        float top = 470 - 60 * std::exp(-std::pow((x - 140) / 170.0f, 2)) +
                    14 * (Fractal(x / 60.0f, 1.5f, 65, 4) - 0.5f);
        for (int y = int(top); y < h; ++y)
        {
            float shade = 0.9f + 0.25f * (Fractal(x / 14.0f, y / 10.0f, 66, 4) - 0.5f);
            RGBA c = Mix(Rgb(0x4B6A2E), Rgb(0x1E2A17), SmoothStep(0, 120, y - top));
            out.Blend(x, y, Scale(c, shade), Clamp01(y + 1 - top));
        }
    }
    RGBA tower = Rgb(0x171B22);
    out.FillRect(118, 330, 150, 420, tower);
    out.Polygon({110, 334, 158, 334, 134, 292}, tower);
    out.FillRect(112, 330, 156, 338, tower);
    out.Line(134, 292, 134, 272, 2, tower);
    out.Polygon({134, 272, 152, 278, 134, 284}, Rgb(0xB0302A));
    out.FillRect(130, 360, 137, 372, Rgb(0xFFC36B));
    // trees along the ridge line
    SEQUENCE seq(67);
    for (int i = 0; i < 60; ++i)
    {
        float x = seq.Range(0, w);
        float ground = 470 - 60 * std::exp(-std::pow((x - 140) / 170.0f, 2)) + 6;
        float hgt = seq.Range(18, 40);
        out.Polygon({x - hgt * 0.28f, ground, x + hgt * 0.28f, ground, x, ground - hgt}, Rgb(0x16200F));
    }
    // the sky darkens a little toward the top, behind the settings line, with no edge to it
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < w; ++x)
            out.Blend(x, y, {0.02f, 0.02f, 0.05f, 1}, 0.4f * (1 - SmoothStep(0, 110, float(y))));
    // a soft shade behind the items on the right, so their labels read against the peaks
    for (int y = 100; y < 440; ++y)
        for (int x = 480; x < w; ++x)
        {
            float dx = (x - 760.0f) / 260, dy = (y - 265.0f) / 170;
            out.Blend(x, y, {0.02f, 0.03f, 0.06f, 1}, 0.5f * std::exp(-(dx * dx + dy * dy) * 2.2f));
        }
    // title
    TEXT_FACE face(HEAVY_FACE);
    PICTURE title =
        StyleText(face.Render("VARDEK", 92, 1.5f), Rgb(0xFFE7A8), Rgb(0xC98A2E), Rgb(0x2A1606), 3, 4);
    out.Draw(title, 48, 78);
    PICTURE subtitle =
        StyleText(face.Render("ヴァルデク戦記", 30, 0.5f), Rgb(0xF4EBDD), Rgb(0xCDBFA8), Rgb(0x1A1010), 2, 2);
    out.Draw(subtitle, 60, 190);
    return out;
}

PICTURE ItemAtlas()
{
    PICTURE out(256, 256, {0, 0, 0, 0});
    TEXT_FACE face(HEAVY_FACE);
    const char* labels[] = {"ゲーム開始", "オプション", "終了"};
    for (int i = 0; i < 3; ++i)
        for (int lit = 0; lit < 2; ++lit)
        {
            int top = 60 * i + 30 * lit;
            // plate: fades in from the left so it melts into the background
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 200; ++x)
                {
                    float fade = SmoothStep(0, 70, float(x));
                    float edge = 1 - std::pow(std::fabs(y - 14.5f) / 15.0f, 4);
                    RGBA plate = lit ? Mix(Rgb(0x7A3A12), Rgb(0xE0A040), y / 30.0f)
                                     : Mix(Rgb(0x101624), Rgb(0x29344E), y / 30.0f);
                    plate.a = (lit ? 0.9f : 0.7f) * fade * edge;
                    out.At(x, top + y) = plate;
                }
            RGBA rule = lit ? Rgb(0xFFE9B0) : Rgb(0xB08B4A);
            out.Line(40, top + 0.5f, 200, top + 0.5f, 1, rule);
            out.Line(40, top + 29.5f, 200, top + 29.5f, 1, rule);
            PICTURE text = StyleText(face.Render(labels[i], 21, 0.4f), lit ? Rgb(0xFFFFFF) : Rgb(0xF2DFB4),
                                     lit ? Rgb(0xFFE6A0) : Rgb(0xC9A464), lit ? Rgb(0x5A2000) : Rgb(0x05070C),
                                     1.5f, 1.5f);
            PICTURE cell = out.Crop(0, top, 200, 30);
            cell.Draw(text, 200 - text.width - 14, (30 - text.height) / 2);
            if (lit)
            {
                float d = 200.0f - text.width - 26;
                cell.Polygon({d, 15, d + 7, 8, d + 14, 15, d + 7, 22}, Rgb(0xFFF4D0));
            }
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 200; ++x)
                    out.At(x, top + y) = cell.At(x, y);
        }
    return out;
}

} // namespace

bool WriteMenuPictures(const std::string& media)
{
    return WriteJpeg(media + "/textures/me.jpg", Background(), 92) &&
           WriteDds(media + "/textures/me.dds", ItemAtlas());
}
