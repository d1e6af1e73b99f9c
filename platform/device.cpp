/*
 * Works out vertex and texture sizes from format codes, and finds shader constants by name. The
 * vertex helpers all read the texture set count through FvfTexCoordCount, and FormatLevelBytes
 * builds on FormatRowBytes, so strides and level sizes follow the same rules everywhere.
 */
#include "platform/device.h"

#include <algorithm>
#include <cstring>

uint32_t FvfTexCoordCount(uint32_t fvf)
{
    return (fvf & FVF_TEXCOUNT_MASK) >> 8;
}

bool FvfIsSupported(uint32_t fvf)
{
    // The whole count field is let through here, so a count of 3 passes the mask and is refused by
    // the limit of 2.
    constexpr uint32_t known = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEXCOUNT_MASK;
    return (fvf & FVF_XYZ) && !(fvf & ~known) && FvfTexCoordCount(fvf) <= 2;
}

// Adds up the parts present without checking support: position, normal and one texture set give 12
// + 12 + 8 = 32.
uint32_t FvfStride(uint32_t fvf)
{
    uint32_t bytes = 0;
    if (fvf & FVF_XYZ) bytes += 12;
    if (fvf & FVF_NORMAL) bytes += 12;
    if (fvf & FVF_DIFFUSE) bytes += 4;
    return bytes + 8 * FvfTexCoordCount(fvf);
}

bool FormatIsCompressed(FORMAT format)
{
    return format == FORMAT::DXT1 || format == FORMAT::DXT3 || format == FORMAT::DXT5;
}

uint32_t FormatRowBytes(FORMAT format, uint32_t width)
{
    switch (format)
    {
    case FORMAT::A8R8G8B8:
    case FORMAT::X8R8G8B8:
        return width * 4;
    case FORMAT::R8G8B8:
        return width * 3;
    case FORMAT::L8:
        return width;
    case FORMAT::DXT1:
        // Rounds up to whole blocks: a width of 10 takes 3 blocks, 24 bytes.
        return (width + 3) / 4 * 8;
    case FORMAT::DXT3:
    case FORMAT::DXT5:
        return (width + 3) / 4 * 16;
    case FORMAT::UNKNOWN:
        break;
    }
    return 0;
}

uint32_t FormatLevelBytes(FORMAT format, uint32_t width, uint32_t height)
{
    uint32_t rows = FormatIsCompressed(format) ? (height + 3) / 4 : height;
    return FormatRowBytes(format, width) * rows;
}

uint32_t MipChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    // The longer side decides: 256 × 64 halves 8 times to reach 1, giving 9 levels.
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const SHADER_CONSTANT* SHADER_OBJECT::FindConstant(const std::string& name) const
{
    // The result points into the shader's own list, so it is valid only as long as that list is.
    for (const SHADER_CONSTANT& constant : Constants())
        if (constant.name == name) return &constant;
    return nullptr;
}
