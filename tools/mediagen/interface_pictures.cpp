// The match interface: the atlas with the six panel buttons (normal, highlighted and disabled), the panel
// with openings where the buttons show through and the light counter bar; the minimap frame, open where
// the minimap shows; and the mouse cursor cells. Bronze on dark wood, the same bronze as the menu.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"
#include "tools/mediagen/text_raster.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

const RGBA bronze = Rgb(0xC08A3E), bronzeLight = Rgb(0xF2CD7A), bronzeDark = Rgb(0x4A2E10);
const RGBA wood = Rgb(0x3B2718), woodDark = Rgb(0x1E130B);

enum VARIANT
{
    NORMAL,
    HIGHLIGHTED,
    DISABLED
};

// The symbol of icon 0 … 5 centred at (cx, cy), about 40 pixels across.
void Symbol(PICTURE& img, int icon, float cx, float cy)
{
    const RGBA steel = Rgb(0xD8DEE6), steelDark = Rgb(0x6C7684), gold = Rgb(0xE8B84A), brown = Rgb(0x7A4A22);
    switch (icon)
    {
    case 0: // farmer: a sheaf of wheat tied with a band
        for (int i = -3; i <= 3; ++i)
        {
            float tx = cx + i * 4.5f, ty = cy - 14 + std::abs(i) * 1.5f;
            img.Line(cx + i * 1.2f, cy + 17, tx, ty, 2, Rgb(0xC79A3A));
            for (int k = 0; k < 4; ++k)
            {
                float gy = ty + k * 3.2f, gx = tx + (cx + i * 1.2f - tx) * (k * 3.2f / 31);
                img.Disc(gx - 1.8f, gy, 1.7f, Rgb(0xF1CE62));
                img.Disc(gx + 1.8f, gy + 1, 1.7f, Rgb(0xE0B44A));
            }
        }
        img.Line(cx - 7, cy + 6, cx + 7, cy + 6, 3.5f, Rgb(0x8A3A20));
        break;
    case 1: // soldier: sword over a round shield
        img.Disc(cx, cy + 2, 15, steelDark);
        img.Disc(cx, cy + 2, 12.5f, Rgb(0x8B2A22));
        img.Ring(cx, cy + 2, 12.5f, 2, gold);
        img.Disc(cx, cy + 2, 3.5f, gold);
        img.Polygon(
            {cx - 2.6f, cy + 8, cx + 2.6f, cy + 8, cx + 2.6f, cy - 14, cx, cy - 19, cx - 2.6f, cy - 14},
            steel);
        img.Line(cx, cy + 6, cx, cy - 16, 0.8f, steelDark);
        img.Line(cx - 8, cy + 9, cx + 8, cy + 9, 3, gold);
        img.Line(cx, cy + 9, cx, cy + 16, 3, brown);
        img.Disc(cx, cy + 17.5f, 2.2f, gold);
        break;
    case 2: // magician: a staff crowned with a glowing orb
        img.Line(cx - 9, cy + 18, cx + 5, cy - 10, 3.2f, brown);
        for (int r = 12; r > 0; --r)
            img.Disc(cx + 7, cy - 13, float(r), Rgb(0x7FB8FF, 0.09f), 1.5f);
        img.Disc(cx + 7, cy - 13, 5.5f, Rgb(0xCFE6FF));
        img.Disc(cx + 5.5f, cy - 14.5f, 2, Rgb(0xFFFFFF));
        for (int i = 0; i < 5; ++i)
        {
            float a = i * 1.2566f + 0.4f;
            img.Disc(cx + 7 + std::cos(a) * 13, cy - 13 + std::sin(a) * 13, 1.2f, Rgb(0xBFE0FF));
        }
        break;
    case 3: // townhall: a hall with a steep roof and a lit door
        img.FillRect(int(cx - 15), int(cy - 2), int(cx + 15), int(cy + 16), Rgb(0xD9C7A0));
        img.Polygon({cx - 19, cy - 1, cx + 19, cy - 1, cx + 11, cy - 15, cx - 11, cy - 15}, Rgb(0x9A3A26));
        img.Line(cx - 19, cy - 1, cx + 19, cy - 1, 1.5f, Rgb(0x5A1E14));
        img.FillRect(int(cx - 4), int(cy + 5), int(cx + 4), int(cy + 16), Rgb(0x5A3418));
        img.FillRect(int(cx - 12), int(cy + 2), int(cx - 7), int(cy + 7), Rgb(0xFFD27A));
        img.FillRect(int(cx + 7), int(cy + 2), int(cx + 12), int(cy + 7), Rgb(0xFFD27A));
        img.FillRect(int(cx + 8), int(cy - 19), int(cx + 12), int(cy - 9), Rgb(0x6E6258));
        break;
    case 4: // barracks: a walled keep with battlements and crossed spears
        img.Line(cx - 17, cy + 17, cx + 17, cy - 17, 2, brown);
        img.Line(cx + 17, cy + 17, cx - 17, cy - 17, 2, brown);
        img.Polygon({cx + 17, cy - 17, cx + 12, cy - 15, cx + 15, cy - 12}, steel);
        img.Polygon({cx - 17, cy - 17, cx - 12, cy - 15, cx - 15, cy - 12}, steel);
        img.FillRect(int(cx - 13), int(cy - 4), int(cx + 13), int(cy + 16), Rgb(0x8E8A84));
        for (int i = 0; i < 4; ++i)
            img.FillRect(int(cx - 13 + i * 7), int(cy - 9), int(cx - 9 + i * 7), int(cy - 3), Rgb(0x8E8A84));
        img.FillRect(int(cx - 4), int(cy + 4), int(cx + 4), int(cy + 16), Rgb(0x2A1E14));
        img.Line(cx - 13, cy + 4, cx + 13, cy + 4, 1, Rgb(0x5E5A56));
        break;
    default: // tower: a slim round tower with a cone roof and a glowing window
        img.FillRect(int(cx - 7), int(cy - 6), int(cx + 7), int(cy + 18), Rgb(0xA9A3B8));
        img.FillRect(int(cx - 7), int(cy - 6), int(cx - 3), int(cy + 18), Rgb(0x847E96));
        img.Polygon({cx - 11, cy - 5, cx + 11, cy - 5, cx, cy - 21}, Rgb(0x3D4E9A));
        img.Disc(cx, cy + 2, 3, Rgb(0x9FD0FF));
        img.Disc(cx, cy - 22, 2.2f, Rgb(0xCFE6FF));
        break;
    }
}

void Desaturate(PICTURE& img, int x0, int y0, int w, int h, float darken)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
            RGBA& c = img.At(x, y);
            float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            c = {l * darken, l * darken, l * darken * 1.05f, c.a};
        }
}

void Button(PICTURE& img, const TEXT_FACE& labelFace, int icon, VARIANT variant, int x0, int y0)
{
    const char* labels[] = {"農夫", "兵士", "魔術師", "城館", "兵舎", "魔塔"};
    PICTURE b(55, 70, {0, 0, 0, 0});
    bool lit = variant == HIGHLIGHTED;
    b.RoundedRect(0.5f, 0.5f, 54.5f, 69.5f, 6, lit ? bronzeLight : bronzeDark);
    b.RoundedRect(2, 2, 53, 68, 5, lit ? Rgb(0xFFE7A6) : bronze);
    for (int y = 4; y < 66; ++y)
        for (int x = 4; x < 51; ++x)
        {
            float t = (y - 4) / 62.0f;
            RGBA c = lit ? Mix(Rgb(0x4C5E8C), Rgb(0x243052), t) : Mix(Rgb(0x344266), Rgb(0x151C30), t);
            b.Blend(x, y, c, Clamp01(std::min({x - 3.5f, 50.5f - x, y - 3.5f, 65.5f - y})));
        }
    if (lit)
        for (int r = 20; r > 0; r -= 2)
            b.Disc(27.5f, 27, float(r), Rgb(0xFFE2A0, 0.05f), 2);
    Symbol(b, icon, 27.5f, 27);
    if (variant == DISABLED) Desaturate(b, 0, 0, 55, 70, 0.55f);
    // the label goes on last, so a disabled button keeps a legible, merely greyed, caption; a hard
    // outline and no soft shadow keep the small strokes apart
    bool off = variant == DISABLED;
    // three characters at the two-character size would fill the button from rim to rim
    const int size = std::string(labels[icon]).size() > 6 ? 11 : 12;
    PICTURE text =
        StyleText(labelFace.Render(labels[icon], size, 0, 1, true), off ? Rgb(0xC4C4C8) : Rgb(0xFFF6DE),
                  off ? Rgb(0xA0A0A6) : Rgb(0xF0D49A), Rgb(0x0C0804), 1.0f, 0);
    b.Draw(text, (55 - text.width) / 2, 66 - text.height);
    img.Draw(b, x0, y0);
}

void Panel(PICTURE& img, const TEXT_FACE& labelFace, int x0, int y0)
{
    constexpr int w = 150, h = 170;
    const int openings[3][4] = {{15, 10, 70, 80}, {80, 10, 135, 80}, {15, 90, 70, 160}};
    PICTURE p(w, h, {0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float plank = std::fmod(x + 3.0f, 25.0f) < 1.2f ? 0.6f : 1.0f;
            float grain = Fractal(x / 40.0f, y / 3.0f + int((x + 3) / 25) * 7.0f, 71, 4);
            RGBA c = Scale(Mix(woodDark, wood, grain), plank * (0.85f + 0.3f * grain));
            p.At(x, y) = c;
        }
    // gilded border
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int d = std::min({x, y, w - 1 - x, h - 1 - y});
            if (d < 4) p.At(x, y) = d == 0 ? bronzeDark : d == 1 ? bronzeLight : bronze;
        }
    // openings: bevelled bronze rims, then cut through to show the buttons drawn underneath
    for (const auto& o : openings)
    {
        p.RoundedRect(o[0] - 4.0f, o[1] - 4.0f, o[2] + 4.0f, o[3] + 4.0f, 5, bronzeDark);
        p.RoundedRect(o[0] - 2.5f, o[1] - 2.5f, o[2] + 2.5f, o[3] + 2.5f, 4, bronze);
        for (int y = o[1]; y < o[3]; ++y)
            for (int x = o[0]; x < o[2]; ++x)
                p.At(x, y) = {0, 0, 0, 0};
    }
    // crest in the free corner, the name on a line of its own below it, clear of the border
    float cx = 107.5f, cy = 114;
    p.Polygon({cx - 17, cy - 20, cx + 17, cy - 20, cx + 17, cy, cx, cy + 22, cx - 17, cy}, bronzeDark);
    p.Polygon({cx - 14.5f, cy - 17.5f, cx + 14.5f, cy - 17.5f, cx + 14.5f, cy - 1, cx, cy + 18.5f, cx - 14.5f,
               cy - 1},
              Rgb(0x6E1E18));
    p.Line(cx - 10, cy - 12.5f, cx + 10, cy + 8, 2.5f, bronzeLight);
    p.Line(cx + 10, cy - 12.5f, cx - 10, cy + 8, 2.5f, bronzeLight);
    p.Disc(cx, cy - 2.5f, 3.5f, bronzeLight);
    PICTURE text = StyleText(labelFace.Render("VARDEK", 11, 0, 1, true), bronzeLight, bronze, woodDark, 1, 0);
    p.Draw(text, int(cx - text.width / 2.0f), 150 - text.height / 2);
    img.Draw(p, x0, y0);
}

void CounterBar(PICTURE& img, int x0, int y0)
{
    constexpr int w = 250, h = 35;
    PICTURE bar(w, h, {0, 0, 0, 0});
    bar.RoundedRect(0.5f, 2.5f, w - 0.5f, h - 0.5f, 10, bronzeDark);
    bar.RoundedRect(2, 4, w - 2.0f, h - 2.0f, 9, bronze);
    for (int y = 6; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x)
        {
            float t = (y - 6) / float(h - 10);
            RGBA parchment = Mix(Rgb(0xF6EBCD), Rgb(0xE0CC9C), t);
            parchment = Scale(parchment, 0.94f + 0.1f * Fractal(x / 9.0f, y / 5.0f, 72, 3));
            bar.Blend(x, y, parchment,
                      Clamp01(std::min({x - 3.5f, w - 4.5f - x, y - 5.5f, h - 4.5f - y}) * 0.7f));
        }
    // coin before the money counter (the text starts 70 texels in), a small figure before the unit counter
    bar.Disc(40, 19, 9, Rgb(0x8A5A12));
    bar.Disc(40, 19, 7.5f, Rgb(0xF0C040));
    bar.Disc(38.5f, 17.5f, 3, Rgb(0xFFF0A0));
    bar.Ring(40, 19, 5, 1, Rgb(0xB8860B));
    bar.Line(128, 8, 128, 30, 1.5f, Rgb(0xA88850));
    bar.Disc(140, 11, 2.6f, Rgb(0x3A2A1A));
    bar.Polygon({136, 26, 144, 26, 142.5f, 15, 137.5f, 15}, Rgb(0x3A2A1A));
    img.Draw(bar, x0, y0);
}

PICTURE InterfaceAtlas()
{
    PICTURE out(512, 512, {0, 0, 0, 0});
    TEXT_FACE labelFace(LABEL_FACE);
    for (int icon = 0; icon < 6; ++icon)
    {
        int left = icon < 3 ? 0 : 165, top = (icon % 3) * 70;
        for (int variant = 0; variant < 3; ++variant)
            Button(out, labelFace, icon, VARIANT(variant), left + 55 * variant, top);
    }
    Panel(out, labelFace, 0, 210);
    CounterBar(out, 150, 210);
    return out;
}

PICTURE MinimapFrame()
{
    PICTURE out(256, 256, {0, 0, 0, 0});
    // the minimap fills (67, 9) … (247, 189) of the frame: keep that open, frame it all round
    const float x0 = 67, y0 = 9, x1 = 247, y1 = 189;
    out.RoundedRect(x0 - 9, y0 - 9 < 0 ? 0 : y0 - 9, x1 + 9, y1 + 9, 7, bronzeDark);
    out.RoundedRect(x0 - 7, 1, x1 + 7, y1 + 7, 6, bronze);
    out.RoundedRect(x0 - 4, 3, x1 + 4, y1 + 4, 4, bronzeLight);
    out.RoundedRect(x0 - 3, 4, x1 + 3, y1 + 3, 3, bronzeDark);
    // studs at the corners and a plaque with the compass mark under the map
    for (float cx : {x0 - 3, x1 + 3})
        for (float cy : {y0 - 2, y1 + 3})
        {
            out.Disc(cx, cy, 6, bronzeDark);
            out.Disc(cx, cy, 4.5f, bronzeLight);
            out.Disc(cx - 1, cy - 1, 1.8f, Rgb(0xFFF6D0));
        }
    float cx = (x0 + x1) / 2;
    out.Polygon({cx - 16, y1 + 4, cx + 16, y1 + 4, cx + 10, y1 + 16, cx - 10, y1 + 16}, bronzeDark);
    out.Polygon({cx - 13, y1 + 5, cx + 13, y1 + 5, cx + 8, y1 + 14, cx - 8, y1 + 14}, bronze);
    out.Polygon({cx, y1 + 6, cx + 4, y1 + 10, cx, y1 + 13, cx - 4, y1 + 10}, Rgb(0x6E1E18));
    // cut the window last, so no ornament reaches over the map
    for (int y = int(y0); y < int(y1); ++y)
        for (int x = int(x0); x < int(x1); ++x)
            out.At(x, y) = {0, 0, 0, 0};
    return out;
}

PICTURE Cursor()
{
    PICTURE out(64, 64, {0, 0, 0, 0});
    auto arrow = [&](float ox, float oy, const RGBA& fill)
    {
        std::vector<float> shape{0, 0, 0, 15, 4, 11.5f, 7, 18, 9.5f, 17, 6.7f, 10.5f, 11.5f, 10.5f};
        std::vector<float> outline, inner;
        for (size_t i = 0; i < shape.size(); i += 2)
        {
            outline.push_back(ox + shape[i]);
            outline.push_back(oy + shape[i + 1]);
        }
        out.Polygon(outline, Rgb(0x1A1008));
        for (size_t i = 0; i < shape.size(); i += 2)
        {
            inner.push_back(ox + 1.3f + shape[i] * 0.8f);
            inner.push_back(oy + 2.2f + shape[i + 1] * 0.8f);
        }
        out.Polygon(inner, fill);
    };
    // 0: the pointer, its tip on the cell's top-left texel (the hot spot)
    arrow(0, 0, Rgb(0xF2CD7A));
    // 1: attack (a sword pointing at the hot spot)
    out.Line(1, 21, 14, 34, 3.2f, Rgb(0x1A1008));
    out.Line(1.5f, 21.5f, 13, 33, 1.6f, Rgb(0xE6ECF2));
    out.Line(10, 36, 17, 29, 2.5f, Rgb(0xC08A3E));
    out.Line(14, 34, 18, 38, 2.5f, Rgb(0x5A3418));
    // 2: move (a green arrow)
    arrow(20, 20, Rgb(0x9FE07A));
    // 3: build (a hammer, its head at the hot spot): outlined like the arrows, with a light wooden
    // handle and a steel head wide enough to read at twenty pixels
    // (everything inside the cell: the sword's cell lies just above)
    out.Line(7.5f, 48, 17.5f, 57.5f, 4.4f, Rgb(0x1A1008));
    out.Line(7.5f, 48, 17, 57, 2.4f, Rgb(0xC8904E));
    out.Line(4, 51, 10.5f, 44.5f, 7, Rgb(0x1A1008));
    out.Line(4.6f, 50.4f, 9.9f, 45.1f, 4.8f, Rgb(0xA8B0BC));
    out.Line(4.8f, 48.8f, 8.6f, 45, 1.4f, Rgb(0xEEF2F6));
    // 4: not allowed (a red ring with a bar)
    out.Ring(30, 50, 6.5f, 3, Rgb(0xD0302A));
    out.Line(25.5f, 45.5f, 34.5f, 54.5f, 2.6f, Rgb(0xD0302A));
    out.Disc(21, 41, 1.5f, Rgb(0xF2CD7A));
    return out;
}

} // namespace

bool WriteInterfacePictures(const std::string& media)
{
    return WriteDds(media + "/textures/ui.dds", InterfaceAtlas()) &&
           WriteDds(media + "/textures/mi.dds", MinimapFrame()) &&
           WriteDds(media + "/cursor/cs.dds", Cursor());
}
