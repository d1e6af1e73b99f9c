#include "tools/mediagen/picture_files.h"

#include "tools/mediagen/writers/file_bytes.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

bool WriteJpeg(const std::string& path, const PICTURE& image, int quality, bool gray)
{
    tjhandle handle = tjInitCompress();
    if (!handle) return false;
    std::vector<uint8_t> pixels = gray ? ToGray8(image) : ToRgb8(image);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int status = tjCompress2(handle, pixels.data(), image.width, 0, image.height, gray ? TJPF_GRAY : TJPF_RGB,
                             &jpeg, &size, gray ? TJSAMP_GRAY : TJSAMP_444, quality, TJFLAG_ACCURATEDCT);
    if (status != 0) std::fprintf(stderr, "cannot encode %s: %s\n", path.c_str(), tjGetErrorStr2(handle));
    bool ok = status == 0 && WriteFileBytes(path, std::vector<uint8_t>(jpeg, jpeg + size));
    tjFree(jpeg);
    tjDestroy(handle);
    return ok;
}

PICTURE HalfSize(const PICTURE& image)
{
    int w = std::max(1, image.width / 2), h = std::max(1, image.height / 2);
    PICTURE out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float r = 0, g = 0, b = 0, a = 0, plainR = 0, plainG = 0, plainB = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    const RGBA& c =
                        image.At(std::min(2 * x + i, image.width - 1), std::min(2 * y + j, image.height - 1));
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                    plainR += c.r, plainG += c.g, plainB += c.b;
                }
            // where alpha is a mask (the side's colour) rather than coverage, clear texels keep their colour
            out.At(x, y) =
                a > 0 ? RGBA{r / a, g / a, b / a, a / 4} : RGBA{plainR / 4, plainG / 4, plainB / 4, 0};
        }
    return out;
}

static void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

bool WriteDds(const std::string& path, const PICTURE& image, bool mipmaps)
{
    std::vector<PICTURE> levels{image};
    while (mipmaps && (levels.back().width > 1 || levels.back().height > 1))
        levels.push_back(HalfSize(levels.back()));

    constexpr uint32_t caps = 0x1, height = 0x2, width = 0x4, pitch = 0x8, pixelFormat = 0x1000,
                       mipMapCount = 0x20000;
    constexpr uint32_t rgb = 0x40, alphaPixels = 0x1;
    constexpr uint32_t capsTexture = 0x1000, capsComplex = 0x8, capsMipmap = 0x400000;

    std::vector<uint8_t> out{'D', 'D', 'S', ' '};
    Put32(out, 124);
    Put32(out, caps | height | width | pitch | pixelFormat | (mipmaps ? mipMapCount : 0));
    Put32(out, uint32_t(image.height));
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.width) * 4);
    Put32(out, 0); // depth
    Put32(out, mipmaps ? uint32_t(levels.size()) : 0);
    for (int i = 0; i < 11; ++i)
        Put32(out, 0); // reserved
    Put32(out, 32);    // pixel format size
    Put32(out, rgb | alphaPixels);
    Put32(out, 0); // no four-character code
    Put32(out, 32);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, capsTexture | (mipmaps ? capsComplex | capsMipmap : 0));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0); // caps 2 … 4, reserved
    for (const PICTURE& level : levels)
    {
        std::vector<uint8_t> bytes = ToBgra8(level);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return WriteFileBytes(path, out);
}
