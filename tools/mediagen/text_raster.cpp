#include "tools/mediagen/text_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

static std::vector<uint32_t> DecodeUtf8(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();)
    {
        uint8_t c = uint8_t(s[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k)
            cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

TEXT_FACE::TEXT_FACE(const std::string& pattern)
{
    // fontconfig keeps process-wide state; the families that draw text may start at the same time
    static std::mutex lookup;
    std::lock_guard<std::mutex> hold(lookup);
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result;
    FcPattern* match = FcFontMatch(config, request, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FT_Library lib;
        if (FT_Init_FreeType(&lib) == 0)
        {
            library = lib;
            FT_Face f;
            if (FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &f) == 0) face = f;
        }
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(request);
    FcConfigDestroy(config);
}

TEXT_FACE::~TEXT_FACE()
{
    if (face) FT_Done_Face(static_cast<FT_Face>(face));
    if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

PICTURE TEXT_FACE::Render(const std::string& utf8, int pixelSize, float emboldenPixels, int margin,
                          bool hinted) const
{
    if (!face) return PICTURE(1, 1);
    FT_Face f = static_cast<FT_Face>(face);
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize));
    struct GLYPH
    {
        int x, y, w, h;
        std::vector<uint8_t> coverage;
    };
    std::vector<GLYPH> glyphs;
    int penX = 0, minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    for (uint32_t cp : DecodeUtf8(utf8))
    {
        if (FT_Load_Char(f, cp, FT_LOAD_NO_BITMAP | (hinted ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING)) !=
            0)
            continue;
        FT_GlyphSlot slot = f->glyph;
        if (emboldenPixels > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&slot->outline, FT_Pos(emboldenPixels * 64));
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bm = slot->bitmap;
        GLYPH g{penX + slot->bitmap_left, -slot->bitmap_top, int(bm.width), int(bm.rows), {}};
        for (unsigned r = 0; r < bm.rows; ++r)
            g.coverage.insert(g.coverage.end(), bm.buffer + r * bm.pitch,
                              bm.buffer + r * bm.pitch + bm.width);
        if (g.w > 0 && g.h > 0)
        {
            minX = std::min(minX, g.x), minY = std::min(minY, g.y);
            maxX = std::max(maxX, g.x + g.w), maxY = std::max(maxY, g.y + g.h);
        }
        penX += int(slot->advance.x >> 6) + int(emboldenPixels);
        glyphs.push_back(std::move(g));
    }
    if (maxX < minX) return PICTURE(1, 1);
    PICTURE out(maxX - minX + 2 * margin, maxY - minY + 2 * margin, {1, 1, 1, 0});
    for (const GLYPH& g : glyphs)
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c)
            {
                RGBA& p = out.At(g.x - minX + margin + c, g.y - minY + margin + r);
                p.a = std::max(p.a, g.coverage[size_t(r) * g.w + c] / 255.0f);
            }
    return out;
}

PICTURE StyleText(const PICTURE& mask, const RGBA& top, const RGBA& bottom, const RGBA& outline,
                  float outlineWidth, float shadowOffset)
{
    int pad = int(std::ceil(outlineWidth + shadowOffset)) + 2;
    PICTURE out(mask.width + 2 * pad, mask.height + 2 * pad, {0, 0, 0, 0});
    auto coverage = [&](float x, float y)
    {
        int ix = int(std::floor(x)) - pad, iy = int(std::floor(y)) - pad;
        if (ix < 0 || iy < 0 || ix >= mask.width || iy >= mask.height) return 0.0f;
        return mask.At(ix, iy).a;
    };
    int reach = int(std::ceil(outlineWidth));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            // outline: the strongest coverage within the outline radius
            float grown = 0;
            for (int j = -reach; j <= reach; ++j)
                for (int i = -reach; i <= reach; ++i)
                {
                    float d = std::hypot(float(i), float(j));
                    if (d > outlineWidth + 0.5f) continue;
                    grown = std::max(grown,
                                     coverage(x + i + 0.5f, y + j + 0.5f) * Clamp01(outlineWidth + 0.5f - d));
                }
            float shadow = coverage(x - shadowOffset + 0.5f, y - shadowOffset + 0.5f);
            out.Blend(x, y, {0, 0, 0, 0.55f}, shadow);
            out.Blend(x, y, outline, grown);
            float t = float(y - pad) / std::max(1, mask.height);
            RGBA fill = Mix(top, bottom, Clamp01(t));
            out.Blend(x, y, fill, coverage(x + 0.5f, y + 0.5f));
        }
    return out;
}
