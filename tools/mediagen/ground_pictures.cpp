// The ground: the mask picture that shapes every generated map, and the three tiling ground textures
// (grass, stone, snow) that the terrain shader blends. One palette runs through all three: warm sunlit
// greens, cool blue-grey stone, snow tinted by the sky.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int groundSize = 512; // texels across one repeat of a ground texture
constexpr int period = 8;       // noise cells across one repeat, so the textures tile

float Tiled(float x, float y, uint32_t seed, int octaves, float scale = 1, float gain = 0.5f)
{
    float cells = period * scale;
    return Fractal(x / groundSize * cells, y / groundSize * cells, seed, octaves, gain, int(cells));
}

PICTURE Grass()
{
    PICTURE out(groundSize, groundSize);
    RGBA deep = Rgb(0x3E6B25), mid = Rgb(0x5C8A2E), light = Rgb(0x8BAA45), dry = Rgb(0xA39A55);
    for (int y = 0; y < groundSize; ++y)
        for (int x = 0; x < groundSize; ++x)
        {
            float broad = Tiled(x, y, 11, 4);
            float patch = Tiled(x, y, 12, 3, 2);
            float fine = Tiled(x, y, 13, 3, 16, 0.6f);
            RGBA c = Mix(deep, mid, SmoothStep(0.25f, 0.7f, broad));
            c = Mix(c, light, SmoothStep(0.55f, 0.85f, patch) * 0.6f);
            c = Mix(c, dry, SmoothStep(0.7f, 0.9f, Tiled(x, y, 14, 3, 1.5f)) * 0.35f);
            out.At(x, y) = Scale(c, 0.82f + 0.3f * fine);
        }
    // blades: short strokes leaning with the wind, wrapped so the repeat stays seamless
    SEQUENCE seq(21);
    for (int i = 0; i < 9000; ++i)
    {
        float x = seq.Range(0, groundSize), y = seq.Range(0, groundSize);
        float len = seq.Range(3, 8), lean = seq.Range(-0.5f, 0.9f);
        float shade = seq.Range(0.7f, 1.25f);
        RGBA base = out.SampleWrapped(x, y);
        RGBA blade = Scale(base, shade);
        blade.a = 0.55f;
        for (int wy = -1; wy <= 1; ++wy)
            for (int wx = -1; wx <= 1; ++wx)
            {
                float ox = x + wx * groundSize, oy = y + wy * groundSize;
                if (ox < -10 || oy < -10 || ox > groundSize + 10 || oy > groundSize + 10) continue;
                out.Line(ox, oy, ox + lean * len, oy - len, 1.1f, blade);
            }
    }
    // a few pale flowers
    for (int i = 0; i < 140; ++i)
    {
        float x = seq.Range(0, groundSize), y = seq.Range(0, groundSize);
        RGBA petal = seq.Unit() < 0.5f ? Rgb(0xE8E4C8, 0.7f) : Rgb(0xE0CC66, 0.7f);
        for (int wy = -1; wy <= 1; ++wy)
            for (int wx = -1; wx <= 1; ++wx)
                out.Disc(x + wx * groundSize, y + wy * groundSize, 1.3f, petal, 1.0f);
    }
    return out;
}

PICTURE Stone()
{
    PICTURE out(groundSize, groundSize);
    RGBA dark = Rgb(0x4E5157), mid = Rgb(0x7C7F84), light = Rgb(0xA9A69E), moss = Rgb(0x5F6E3A);
    float cells = period * 1.0f;
    for (int y = 0; y < groundSize; ++y)
        for (int x = 0; x < groundSize; ++x)
        {
            float u = float(x) / groundSize * cells, v = float(y) / groundSize * cells;
            float cell = CellEdge(u, v, 31, int(cells));
            float broad = Tiled(x, y, 32, 5, 1, 0.55f);
            float grain = Tiled(x, y, 33, 3, 24, 0.6f);
            RGBA c = Mix(dark, mid, SmoothStep(0.2f, 0.75f, broad));
            c = Mix(c, light, SmoothStep(0.55f, 0.9f, Tiled(x, y, 34, 3, 3)) * 0.6f);
            // slabs bulge in their middle and darken into cracks
            // only some cell borders open into cracks, so the rock does not read as paving
            float crack = 1 - SmoothStep(0.0f, 0.04f, cell);
            float open = SmoothStep(0.45f, 0.65f, Tiled(x, y, 36, 3, 2));
            c = Scale(c, (1 - 0.5f * crack * open) * (0.9f + 0.3f * std::min(cell, 0.35f)));
            c = Mix(c, moss, SmoothStep(0.62f, 0.85f, Tiled(x, y, 35, 4, 2)) * 0.4f);
            out.At(x, y) = Scale(c, 0.85f + 0.28f * grain);
        }
    return out;
}

PICTURE Snow()
{
    PICTURE out(groundSize, groundSize);
    RGBA shade = Rgb(0xC2CFE0), lit = Rgb(0xF4F7FA), rock = Rgb(0x8A8F99);
    for (int y = 0; y < groundSize; ++y)
        for (int x = 0; x < groundSize; ++x)
        {
            float drift = Tiled(x, y, 41, 5, 1, 0.55f);
            float ripple = Tiled(x, y, 42, 3, 6);
            RGBA c = Mix(shade, lit, SmoothStep(0.3f, 0.7f, drift * 0.8f + ripple * 0.2f));
            c = Mix(c, rock, SmoothStep(0.78f, 0.92f, Tiled(x, y, 43, 4, 2)) * 0.5f);
            float sparkle = HashUnit(uint32_t(x), uint32_t(y), 44) > 0.996f ? 0.12f : 0;
            out.At(x, y) = Scale(c, 0.96f + 0.06f * Tiled(x, y, 45, 2, 32) + sparkle);
        }
    return out;
}

// The mask in tile coordinates of the 150 × 150 map. White everywhere lets the noise raise its hills and
// rock wherever it will; black rounded squares keep the four bases flat; and a ring of black roads joins
// the bases close along the rim, so the bases always reach each other while the ground between them
// keeps whatever hills the noise raised. The mask can only lower the noise, and every tile it flattens
// is hill taken from between the bases, so the flat squares are no larger than a base's 17 × 17 square
// and a small margin, and the roads are narrow and keep away from the straight ways. The edges are
// sharp: where they cut through high ground they leave cliffs, not ramps.
float Mask(float x, float y)
{
    const float starts[4][2] = {{30, 30}, {120, 30}, {120, 120}, {30, 120}}; // round the ring
    constexpr float bow = 50, halfWidth = 2.5f, edge = 1;
    float m = 1;
    for (int k = 0; k < 4; ++k)
    {
        const float* a = starts[k];
        const float* b = starts[(k + 1) % 4];
        // the control point lies beyond the middle of the side, toward the rim
        float mx = (a[0] + b[0]) / 2, my = (a[1] + b[1]) / 2;
        float cx = mx + (mx == 75 ? 0 : (mx < 75 ? -bow : bow)),
              cy = my + (my == 75 ? 0 : (my < 75 ? -bow : bow));
        float nearest2 = 1e18f; // squared: one root per road, not one per sample
        for (int i = 0; i <= 120; ++i)
        {
            float t = i / 120.0f, u = 1 - t;
            float px = u * u * a[0] + 2 * u * t * cx + t * t * b[0];
            float py = u * u * a[1] + 2 * u * t * cy + t * t * b[1];
            nearest2 = std::min(nearest2, (x - px) * (x - px) + (y - py) * (y - py));
        }
        m *= SmoothStep(halfWidth, halfWidth + edge, std::sqrt(nearest2));
    }
    for (const auto& s : starts)
    {
        // a squircle reaches the square's corners without the wide disc that would cover them
        float dx = x - s[0], dy = y - s[1];
        float d = std::sqrt(std::sqrt(dx * dx * dx * dx + dy * dy * dy * dy));
        m *= SmoothStep(10.5f, 12, d);
    }
    return Clamp01(m);
}

// The compression smears a hard edge over its 8 × 8 blocks; at this size a block is about two tiles,
// so the bases' squares still come out exactly black although the black ends close beyond them.
PICTURE MaskPicture()
{
    constexpr int size = 512;
    PICTURE out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float v = Mask((x + 0.5f) / size * 150 - 0.5f, (y + 0.5f) / size * 150 - 0.5f);
            out.At(x, y) = {v, v, v, 1};
        }
    return out;
}

} // namespace

bool WriteGroundPictures(const std::string& media)
{
    return WriteJpeg(media + "/heightmaps/hm.jpg", MaskPicture(), 95, true) &&
           WriteJpeg(media + "/textures/g.jpg", Grass()) && WriteJpeg(media + "/textures/m.jpg", Stone()) &&
           WriteJpeg(media + "/textures/s.jpg", Snow());
}
