#include "platform/image/image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Channels of a pixel as floats: B, G, R, A (the byte order of A8R8G8B8).
using PIXEL = std::array<float, 4>;

uint32_t BytesPerPixel(FORMAT format)
{
    return FormatRowBytes(format, 1);
}

PIXEL ReadPixel(FORMAT format, const uint8_t* p)
{
    switch (format)
    {
    case FORMAT::A8R8G8B8:
        return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    case FORMAT::X8R8G8B8:
    case FORMAT::R8G8B8:
        return {float(p[0]), float(p[1]), float(p[2]), 255.0f};
    case FORMAT::L8:
        return {float(p[0]), float(p[0]), float(p[0]), 255.0f};
    default:
        return {0, 0, 0, 255.0f};
    }
}

uint8_t ToByte(float value)
{
    return uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

void WritePixel(FORMAT format, const PIXEL& c, uint8_t* p)
{
    switch (format)
    {
    case FORMAT::A8R8G8B8:
    case FORMAT::X8R8G8B8:
        p[0] = ToByte(c[0]), p[1] = ToByte(c[1]), p[2] = ToByte(c[2]);
        p[3] = format == FORMAT::X8R8G8B8 ? 255 : ToByte(c[3]);
        break;
    case FORMAT::R8G8B8:
        p[0] = ToByte(c[0]), p[1] = ToByte(c[1]), p[2] = ToByte(c[2]);
        break;
    case FORMAT::L8:
        p[0] = ToByte(0.0721f * c[0] + 0.7154f * c[1] + 0.2125f * c[2]);
        break;
    default:
        break;
    }
}

// Weighted average of the source over [x0, x1) × [y0, y1), in source pixels.
PIXEL AreaAverage(const IMAGE& s, float x0, float x1, float y0, float y1)
{
    PIXEL sum{};
    float total = 0;
    uint32_t bpp = BytesPerPixel(s.format);
    for (uint32_t y = uint32_t(y0); y < s.height && float(y) < y1; ++y)
    {
        float wy = std::min(y1, float(y + 1)) - std::max(y0, float(y));
        for (uint32_t x = uint32_t(x0); x < s.width && float(x) < x1; ++x)
        {
            float w = wy * (std::min(x1, float(x + 1)) - std::max(x0, float(x)));
            PIXEL c = ReadPixel(s.format, &s.levels[0][(size_t(y) * s.width + x) * bpp]);
            for (int i = 0; i < 4; ++i)
                sum[i] += w * c[i];
            total += w;
        }
    }
    if (total > 0)
        for (float& v : sum)
            v /= total;
    return sum;
}

PIXEL Bilinear(const IMAGE& s, float x, float y)
{
    x = std::clamp(x, 0.0f, float(s.width - 1));
    y = std::clamp(y, 0.0f, float(s.height - 1));
    uint32_t x0 = uint32_t(x), y0 = uint32_t(y);
    uint32_t x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
    float fx = x - float(x0), fy = y - float(y0);
    uint32_t bpp = BytesPerPixel(s.format);
    auto at = [&](uint32_t px, uint32_t py)
    { return ReadPixel(s.format, &s.levels[0][(size_t(py) * s.width + px) * bpp]); };
    PIXEL a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1), out;
    for (int i = 0; i < 4; ++i)
        out[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
    return out;
}

bool Usable(const IMAGE& image)
{
    return !FormatIsCompressed(image.format) && image.format != FORMAT::UNKNOWN && !image.levels.empty() &&
           image.levels[0].size() >= FormatLevelBytes(image.format, image.width, image.height);
}
} // namespace

IMAGE MakeImage(uint32_t width, uint32_t height, FORMAT format)
{
    IMAGE image{width, height, format, {}};
    image.levels.emplace_back(FormatLevelBytes(format, width, height), 0);
    if (format == FORMAT::A8R8G8B8)
        for (size_t i = 3; i < image.levels[0].size(); i += 4)
            image.levels[0][i] = 255;
    return image;
}

bool ConvertImage(const IMAGE& source, FORMAT format, IMAGE& out)
{
    if (!Usable(source) || FormatIsCompressed(format) || format == FORMAT::UNKNOWN) return false;
    IMAGE result = MakeImage(source.width, source.height, format);
    uint32_t inBytes = BytesPerPixel(source.format), outBytes = BytesPerPixel(format);
    size_t count = size_t(source.width) * source.height;
    for (size_t i = 0; i < count; ++i)
        WritePixel(format, ReadPixel(source.format, &source.levels[0][i * inBytes]),
                   &result.levels[0][i * outBytes]);
    out = std::move(result);
    return true;
}

bool ResizeImage(const IMAGE& source, uint32_t width, uint32_t height, IMAGE& out)
{
    if (!Usable(source) || width == 0 || height == 0) return false;
    IMAGE result = MakeImage(width, height, source.format);
    float sx = float(source.width) / float(width), sy = float(source.height) / float(height);
    uint32_t bpp = BytesPerPixel(source.format);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            PIXEL c;
            if (sx >= 1 && sy >= 1)
                c = AreaAverage(source, x * sx, (x + 1) * sx, y * sy, (y + 1) * sy);
            else
                c = Bilinear(source, (x + 0.5f) * sx - 0.5f, (y + 0.5f) * sy - 0.5f);
            WritePixel(source.format, c, &result.levels[0][(size_t(y) * width + x) * bpp]);
        }
    out = std::move(result);
    return true;
}

bool BuildMipChain(IMAGE& image, uint32_t levels)
{
    if (!Usable(image)) return false;
    uint32_t chain = MipChainLength(image.width, image.height);
    levels = levels == FULL_MIP_CHAIN ? chain : std::min(levels, chain);
    image.levels.resize(1);
    IMAGE previous{image.width, image.height, image.format, {image.levels[0]}};
    for (uint32_t level = 1; level < levels; ++level)
    {
        IMAGE next;
        ResizeImage(previous, std::max(1u, previous.width / 2), std::max(1u, previous.height / 2), next);
        image.levels.push_back(next.levels[0]);
        previous = std::move(next);
    }
    return true;
}
