// The game's icon for the desktop's menus: a rounded tile of dusk sky over a snowy peak, the menu
// painting's watchtower on its hill, in a gold rim. Each size the icon theme uses is drawn anew rather
// than scaled from the largest, so the small ones keep their edges sharp.

#include "tools/mediagen/image.h"
#include "tools/mediagen/media_families.h"

#include "platform/image/image_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// Signed distance from (x, y) to the edge of the square [lo, hi]² with corners rounded by radius: below
// zero inside.
float RoundedSquareDistance(float x, float y, float lo, float hi, float radius)
{
    const float centre = (lo + hi) / 2, half = (hi - lo) / 2 - radius;
    const float dx = std::max(std::fabs(x - centre) - half, 0.0f);
    const float dy = std::max(std::fabs(y - centre) - half, 0.0f);
    const float outside = std::hypot(dx, dy);
    const float inside = std::min(std::max(std::fabs(x - centre), std::fabs(y - centre)) - half, 0.0f);
    return outside + inside - radius;
}

// xy in units of the icon's side, scaled to s pixels.
std::vector<float> Scaled(std::vector<float> xy, float s)
{
    for (float& v : xy)
        v *= s;
    return xy;
}

PICTURE Icon(int size)
{
    const float s = float(size);
    PICTURE scene(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float t = (y + 0.5f) / s;
            RGBA c = Mix(Rgb(0x1B2541), Rgb(0x4F5C86), SmoothStep(0, 0.45f, t));
            c = Mix(c, Rgb(0xE89A5C), SmoothStep(0.4f, 0.75f, t));
            const float dx = (x + 0.5f) / s - 0.28f, dy = t - 0.62f;
            c = Mix(c, Rgb(0xFFD9A0), 0.8f * std::exp(-(dx * dx + dy * dy) / 0.02f));
            scene.At(x, y) = c;
        }
    // The far range, the peak with its snow cap, then the near hill with the tower.
    scene.Polygon(
        Scaled({0, 0.72f, 0.18f, 0.56f, 0.3f, 0.64f, 0.46f, 0.5f, 0.62f, 0.62f, 1, 0.58f, 1, 1, 0, 1}, s),
        Rgb(0x7A7FA0));
    scene.Polygon(Scaled({0.2f, 0.86f, 0.62f, 0.2f, 1.04f, 0.86f}, s), Rgb(0x4F5672));
    scene.Polygon(
        Scaled({0.5f, 0.39f, 0.62f, 0.2f, 0.74f, 0.39f, 0.68f, 0.36f, 0.62f, 0.41f, 0.56f, 0.36f}, s),
        Rgb(0xE6E2EE));
    scene.Polygon(
        Scaled({0, 0.8f, 0.16f, 0.7f, 0.34f, 0.68f, 0.56f, 0.76f, 0.8f, 0.86f, 1, 0.84f, 1, 1, 0, 1}, s),
        Rgb(0x26301F));
    scene.Polygon(Scaled({0.24f, 0.7f, 0.26f, 0.44f, 0.38f, 0.44f, 0.4f, 0.7f}, s), Rgb(0x2E2A30));
    scene.Polygon(Scaled({0.22f, 0.45f, 0.32f, 0.31f, 0.42f, 0.45f}, s), Rgb(0x6B2E24));
    const float window = std::max(1.0f, s * 0.04f);
    scene.FillRect(int(s * 0.32f - window / 2), int(s * 0.5f), int(s * 0.32f + window / 2 + 0.5f),
                   int(s * 0.5f + window * 1.5f), Rgb(0xFFC86A));

    // Cut to the rounded tile, whose edge the gold rim follows, at least a pixel wide.
    const float inset = s / 32, radius = s * 0.18f, rim = std::max(1.0f, s / 22);
    PICTURE out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = RoundedSquareDistance(x + 0.5f, y + 0.5f, inset, s - inset, radius);
            RGBA c = Mix(scene.At(x, y), Rgb(0xD9A441), Clamp01(d + rim + 0.5f));
            c.a = Clamp01(0.5f - d);
            out.At(x, y) = c;
        }
    return out;
}
} // namespace

bool WriteIcons(const std::string& folder, std::string& error)
{
    for (int size : ICON_SIZES)
    {
        const std::string sized = folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code made;
        std::filesystem::create_directories(sized, made);
        if (made)
        {
            error = "cannot make the folder " + sized + ": " + made.message();
            return false;
        }
        const std::vector<uint8_t> bgra = ToBgra8(Icon(size));
        // B, G, R, A in memory is 0xAARRGGBB read as a little-endian word.
        std::vector<uint32_t> argb(size_t(size) * size_t(size));
        std::memcpy(argb.data(), bgra.data(), bgra.size());
        if (!WritePng(sized + "/vardek.png", argb.data(), uint32_t(size), uint32_t(size), &error))
            return false;
    }
    return true;
}
