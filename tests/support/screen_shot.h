// The pixels of the X display's root window as `xwd` dumps them, read in process: one short-lived program
// per shot, cheap enough to poll a game's screen every tenth of a second on a busy machine. The root, not
// the game's window: a GL window's own visual comes out of xwd with its channels mixed. A shot that could
// not be taken or read is empty (0 × 0) and every share of it is 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct PIXEL
{
    int r = 0, g = 0, b = 0;
};

class SCREEN_SHOT
{
  public:
    static SCREEN_SHOT Take()
    {
        SCREEN_SHOT shot;
        FILE* pipe = popen("xwd -silent -root", "r");
        if (!pipe) return shot;
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + got);
        pclose(pipe);
        shot.Decode(bytes);
        return shot;
    }

    PIXEL At(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Share 0 … 1 of the pixels of [left, right) × [top, bottom) that pass the test; 0 when the rectangle
    // is not wholly on the shot.
    double Share(int left, int top, int right, int bottom, const std::function<bool(PIXEL)>& test) const
    {
        if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom)
            return 0.0;
        int passed = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                passed += test(At(x, y));
        return double(passed) / (double(right - left) * double(bottom - top));
    }

    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // R, G, B rows from the top

  private:
    // The dump: a header of big-endian 32-bit fields, the window's name, the colour map, then the rows.
    // Only what an Xvfb screen of depth 24 gives is read: 32 bits a pixel, or, once a GL window is up, 24
    // packed in padded rows; the channels found by their masks, the colour map taken as the identity that
    // Xvfb's is.
    void Decode(const std::vector<uint8_t>& bytes)
    {
        auto field = [&](size_t i)
        {
            const size_t at = i * 4;
            return at + 4 > bytes.size() ? 0u
                                         : uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                               uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        };
        const uint32_t headerSize = field(0), w = field(4), h = field(5), byteOrder = field(7);
        const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const uint32_t masks[3] = {field(14), field(15), field(16)};
        const size_t data = size_t(headerSize) + size_t(colours) * 12;
        if ((bitsPerPixel != 32 && bitsPerPixel != 24) || w == 0 || h == 0 || w > 16384 || h > 16384 ||
            bytesPerLine < w * (bitsPerPixel / 8) || data + size_t(bytesPerLine) * h > bytes.size())
            return;
        const size_t step = bitsPerPixel / 8;
        width = int(w), height = int(h);
        rgb.resize(size_t(w) * h * 3);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                const uint8_t* p = &bytes[data + size_t(y) * bytesPerLine + size_t(x) * step];
                uint32_t value = 0;
                for (size_t i = 0; i < step; ++i)
                    value |= uint32_t(p[byteOrder == 0 ? i : step - 1 - i]) << (8 * i);
                for (int c = 0; c < 3; ++c)
                    rgb[(size_t(y) * w + x) * 3 + size_t(c)] = Channel(value, masks[c]);
            }
    }
    static uint8_t Channel(uint32_t value, uint32_t mask)
    {
        if (mask == 0) return 0;
        int shift = 0;
        while (!(mask >> shift & 1))
            ++shift;
        const uint32_t top = mask >> shift;
        return uint8_t(((value & mask) >> shift) * 255u / top);
    }
};
