// Effect textures: the selection ring (7), the training beam (8), the healing spell's ground circle (5)
// and light pillars (1), the fireball (3), the flame shape (2) and the noise that makes it flicker (6),
// and the smoke puff. The additive effects are white light in the alpha channel, so the colour the game
// gives each effect decides its tint.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/picture_files.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float pi = 3.14159265f;

// Light of intensity v: white whose alpha carries the strength.
RGBA Light(float v, RGBA tint = {1, 1, 1, 1})
{
    return {tint.r, tint.g, tint.b, Clamp01(v)};
}

PICTURE SelectionRing()
{
    constexpr int n = 128;
    PICTURE out(n, n, {1, 1, 1, 0});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
            float r = std::hypot(dx, dy) / (n / 2.0f), a = std::atan2(dy, dx);
            float ring = std::exp(-std::pow((r - 0.86f) / 0.035f, 2));
            float glow = 0.35f * std::exp(-std::pow((r - 0.86f) / 0.1f, 2));
            // four notches inward make the turning visible
            float notch = std::pow(std::max(0.0f, std::cos(4 * a)), 40.0f) * SmoothStep(0.62f, 0.7f, r) *
                          (1 - SmoothStep(0.8f, 0.84f, r));
            float dash = 0.5f + 0.5f * SmoothStep(-0.2f, 0.2f, std::sin(a * 12));
            out.At(x, y) =
                Light((ring * (0.7f + 0.3f * dash) + glow + notch) * (1 - SmoothStep(0.96f, 1.0f, r)));
        }
    return out;
}

PICTURE TrainingBeam()
{
    constexpr int w = 64, h = 128;
    PICTURE out(w, h, {1, 1, 1, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float u = (x + 0.5f) / w - 0.5f, v = (y + 0.5f) / h;
            float core = std::exp(-u * u / 0.004f), halo = 0.4f * std::exp(-u * u / 0.03f);
            float ends = SmoothStep(0, 0.25f, v) * (1 - SmoothStep(0.75f, 1, v));
            float shimmer = 0.75f + 0.25f * ValueNoise(x / 6.0f, y / 10.0f, 81);
            out.At(x, y) =
                Light((core + halo) * ends * shimmer * (1 - SmoothStep(0.42f, 0.5f, std::fabs(u))));
        }
    return out;
}

PICTURE SpellCircle()
{
    constexpr int n = 256;
    PICTURE out(n, n, {1, 1, 1, 0});
    PICTURE lines(n, n, {1, 1, 1, 0});
    const float c = n / 2.0f;
    lines.Ring(c, c, 120, 3, Light(1));
    lines.Ring(c, c, 108, 2, Light(0.9f));
    lines.Ring(c, c, 64, 2.5f, Light(1));
    // a six-pointed star between the rings
    for (int i = 0; i < 6; ++i)
    {
        float a0 = i * pi / 3, a1 = a0 + 2 * pi / 3;
        lines.Line(c + 106 * std::cos(a0), c + 106 * std::sin(a0), c + 106 * std::cos(a1),
                   c + 106 * std::sin(a1), 2, Light(0.85f));
    }
    // runes in the band between the two outer rings
    SEQUENCE seq(82);
    for (int i = 0; i < 24; ++i)
    {
        float a = i * 2 * pi / 24, rx = c + 114 * std::cos(a), ry = c + 114 * std::sin(a);
        float tx = -std::sin(a), ty = std::cos(a), nx = std::cos(a), ny = std::sin(a);
        for (int s = 0; s < 3; ++s)
        {
            float p0 = seq.Range(-3, 3), p1 = seq.Range(-3, 3), q0 = seq.Range(-3.5f, 3.5f),
                  q1 = seq.Range(-3.5f, 3.5f);
            lines.Line(rx + tx * p0 + nx * q0, ry + ty * p0 + ny * q0, rx + tx * p1 + nx * q1,
                       ry + ty * p1 + ny * q1, 1.3f, Light(1));
        }
    }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float r = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            float fill = 0.25f * std::exp(-r * r / 0.3f) + 0.15f * std::exp(-std::pow((r - 0.9f) / 0.08f, 2));
            out.At(x, y) = Light(lines.At(x, y).a + fill);
        }
    return out;
}

PICTURE SpellPillar()
{
    constexpr int w = 64, h = 128;
    PICTURE out(w, h, {1, 1, 1, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // the pillars stand with the texture's first row at their foot
            float u = (x + 0.5f) / w - 0.5f, v = (y + 0.5f) / h;
            float column = std::exp(-u * u / 0.02f) * std::pow(1 - v, 1.5f);
            float streak = SmoothStep(0.6f, 0.9f, ValueNoise(x / 3.0f, y / 30.0f, 83)) * 0.4f * (1 - v);
            float ends = SmoothStep(0, 0.08f, v) * (1 - SmoothStep(0.9f, 1, v));
            out.At(x, y) = Light((column + streak) * ends * (1 - SmoothStep(0.4f, 0.5f, std::fabs(u))));
        }
    SEQUENCE seq(84);
    for (int i = 0; i < 40; ++i)
        out.Disc(seq.Range(16, 48), seq.Range(12, 112), seq.Range(0.6f, 1.6f), Light(0.9f));
    return out;
}

PICTURE Fireball()
{
    constexpr int n = 128;
    PICTURE out(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // round all the way: the game crosses four of these quads, so anything that points (rays,
            // corners) adds up to a star; a white-hot core inside a billowing orange body whose rim is
            // torn by the noise reads as a ball of fire from every side
            float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
            float r = std::hypot(dx, dy) / (n / 2.0f);
            float billow = Fractal(x / 18.0f, y / 18.0f, 85, 4);
            float lick = Fractal(x / 7.0f, y / 7.0f, 92, 3);
            float rim = 0.66f + 0.34f * (billow - 0.5f) + 0.14f * (lick - 0.5f);
            float body = 1 - SmoothStep(0.1f, rim, r);
            float core = std::exp(-r * r / 0.03f);
            float swirl = 0.35f + 0.65f * SmoothStep(0.2f, 0.8f, 0.6f * billow + 0.4f * lick);
            float heat = 0.7f * core + body * swirl * 1.3f;
            RGBA c = Mix(Rgb(0xA82004), Rgb(0xFF7A14), SmoothStep(0.1f, 0.55f, heat));
            c = Mix(c, Rgb(0xFFD050), SmoothStep(0.55f, 0.9f, heat));
            c = Mix(c, Rgb(0xFFF6E0), SmoothStep(0.95f, 1.3f, heat));
            c.a = Clamp01(heat) * (1 - SmoothStep(0.8f, 0.95f, r));
            out.At(x, y) = c;
        }
    return out;
}

PICTURE Flame()
{
    constexpr int n = 128;
    PICTURE out(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // the foot of the fire sits three quarters down the quad, the tips reach toward the top
            float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n;
            float h = Clamp01((0.8f - v) / 0.72f); // 0 at the foot, 1 at the tips
            // a narrowing column broken up by noise toward the top makes ragged tongues
            float column = 1 - SmoothStep(0.0f, 0.36f * (1 - 0.55f * h), std::fabs(u));
            float noise = Fractal(u * 6 + 3, v * 5, 86, 4);
            float f = column * (1.25f - h) + (noise - 0.5f) * (0.3f + 0.9f * h);
            f *= 1 - SmoothStep(0.78f, 0.9f, v);
            RGBA c = Mix(Rgb(0xA01808), Rgb(0xFF7A14), SmoothStep(0.3f, 0.7f, f));
            c = Mix(c, Rgb(0xFFE9A0), SmoothStep(0.75f, 1.1f, f));
            c.a = SmoothStep(0.25f, 0.5f, f) * (1 - SmoothStep(0.42f, 0.5f, std::fabs(u))) *
                  SmoothStep(0.0f, 0.06f, v);
            out.At(x, y) = c;
        }
    return out;
}

PICTURE FlickerNoise()
{
    constexpr int n = 128;
    PICTURE out(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float u = float(x) / n * 4, v = float(y) / n * 4;
            out.At(x, y) = {Fractal(u, v, 87, 4, 0.5f, 4), Fractal(u, v, 88, 4, 0.5f, 4),
                            Fractal(u, v, 89, 4, 0.5f, 4), Fractal(u, v, 90, 3, 0.5f, 4)};
        }
    return out;
}

// The game draws each smoke particle as a square about four world units wide and very faint, a hundred
// of them in one plume: a puff that filled its square would merge the plume into one grey cloud. So the
// puff is a small lumpy knot of round billows in the middle of its square, dense at its core so that the
// faint particles still stack up, lit from above and shaded underneath.
PICTURE SmokePuff()
{
    constexpr int n = 128;
    struct BILLOW
    {
        float x, y, radius;
    };
    // centre and radius of each billow, in parts of the square's width
    constexpr BILLOW billows[] = {{0, 0.01f, 0.16f},        {-0.12f, 0.05f, 0.11f}, {0.115f, 0.04f, 0.12f},
                                  {-0.045f, -0.11f, 0.12f}, {0.07f, -0.09f, 0.1f},  {0.0f, 0.13f, 0.1f}};
    PICTURE out(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float px = (x + 0.5f) / n - 0.5f, py = (y + 0.5f) / n - 0.5f;
            float density = 0, shade = 0;
            for (const BILLOW& b : billows)
            {
                float dx = (px - b.x) / b.radius, dy = (py - b.y) / b.radius;
                float d = 1 - SmoothStep(0.35f, 1.0f, std::hypot(dx, dy));
                if (d <= density) continue;
                // each billow rounds towards the light above: bright on top, dim beneath
                density = d;
                shade = 0.6f + 0.4f * Clamp01(0.5f - 0.5f * dy) * (0.6f + 0.4f * d);
            }
            float grain = Fractal(x / 9.0f, y / 9.0f, 91, 3);
            density *= 0.85f + 0.15f * grain;
            out.At(x, y) = {shade, shade, shade * 1.03f, Clamp01(density)};
        }
    return out;
}

} // namespace

bool WriteEffectPictures(const std::string& media)
{
    const std::string t = media + "/textures/";
    return WriteDds(t + "7.dds", SelectionRing(), true) && WriteDds(t + "8.dds", TrainingBeam(), true) &&
           WriteDds(t + "5.dds", SpellCircle(), true) && WriteDds(t + "1.dds", SpellPillar(), true) &&
           WriteDds(t + "3.dds", Fireball(), true) && WriteDds(t + "2.dds", Flame(), true) &&
           WriteDds(t + "6.dds", FlickerNoise(), true) && WriteDds(t + "sm.dds", SmokePuff(), true);
}
