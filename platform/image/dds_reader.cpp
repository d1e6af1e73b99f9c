// DDS: the "DDS " magic, a 124-byte header, then each level's bytes, largest first. Only plain 2D textures:
// cube maps, volumes, the DX10 extension header and the 16-bit and floating-point kinds are refused by name.
#include "platform/image/image_files.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
constexpr size_t HEADER_BYTES = 4 + 124;

uint32_t Word(const uint8_t* data, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, data + offset, 4);
    return value; // the format is little-endian, like every machine we build for
}

constexpr uint32_t FourCc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// Byte index (0 … 3) a one-byte mask selects, or -1.
int MaskByte(uint32_t mask)
{
    for (int i = 0; i < 4; ++i)
        if (mask == 0xFFu << (8 * i)) return i;
    return -1;
}

std::string FourCcText(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
    {
        char c = char((code >> (8 * i)) & 0xFF);
        text[size_t(i)] = c >= 32 && c < 127 ? c : '?';
    }
    return text;
}
} // namespace

bool DecodeDds(const uint8_t* data, size_t size, IMAGE& out, std::string& error)
{
    if (size < HEADER_BYTES || std::memcmp(data, "DDS ", 4) != 0 || Word(data, 4) != 124)
    {
        error = "not a DDS file";
        return false;
    }
    uint32_t flags = Word(data, 8), height = Word(data, 12), width = Word(data, 16);
    uint32_t mipCount = (flags & DDSD_MIPMAPCOUNT) ? std::max(1u, Word(data, 28)) : 1;
    uint32_t pfFlags = Word(data, 80), fourCc = Word(data, 84), bitCount = Word(data, 88);
    uint32_t masks[4] = {Word(data, 92), Word(data, 96), Word(data, 100), Word(data, 104)}; // R, G, B, A
    uint32_t caps2 = Word(data, 112);
    if (width == 0 || height == 0 || width > MAX_PICTURE_SIZE || height > MAX_PICTURE_SIZE)
    {
        error = "DDS size out of range: " + std::to_string(width) + " x " + std::to_string(height) +
                ", most " + std::to_string(MAX_PICTURE_SIZE) + " a side";
        return false;
    }
    if (caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME))
    {
        error = "unsupported DDS kind: cube map or volume texture";
        return false;
    }

    FORMAT format = FORMAT::UNKNOWN;
    int byteOf[4] = {-1, -1, -1, -1}; // source byte of B, G, R, A for the 32- and 24-bit kinds
    if (pfFlags & DDPF_FOURCC)
    {
        if (fourCc == FourCc("DXT1"))
            format = FORMAT::DXT1;
        else if (fourCc == FourCc("DXT3"))
            format = FORMAT::DXT3;
        else if (fourCc == FourCc("DXT5"))
            format = FORMAT::DXT5;
        else
        {
            error = "unsupported DDS kind: FourCC " + FourCcText(fourCc);
            return false;
        }
    }
    else if ((pfFlags & DDPF_RGB) && (bitCount == 32 || bitCount == 24))
    {
        byteOf[0] = MaskByte(masks[2]), byteOf[1] = MaskByte(masks[1]), byteOf[2] = MaskByte(masks[0]);
        bool alpha = bitCount == 32 && (pfFlags & DDPF_ALPHAPIXELS);
        byteOf[3] = alpha ? MaskByte(masks[3]) : -1;
        bool masksUsable = byteOf[0] >= 0 && byteOf[1] >= 0 && byteOf[2] >= 0 && (!alpha || byteOf[3] >= 0);
        if (bitCount == 24) masksUsable = masksUsable && std::max({byteOf[0], byteOf[1], byteOf[2]}) < 3;
        if (masksUsable)
            format = bitCount == 24 ? FORMAT::R8G8B8 : alpha ? FORMAT::A8R8G8B8 : FORMAT::X8R8G8B8;
    }
    else if ((pfFlags & DDPF_LUMINANCE) && bitCount == 8 && masks[0] == 0xFF)
        format = FORMAT::L8;
    if (format == FORMAT::UNKNOWN)
    {
        error = "unsupported DDS kind: " + std::to_string(bitCount) + "-bit pixels with these masks";
        return false;
    }

    // The header's pitch (or a compressed file's level size) is where a writer says how its rows are laid
    // out; we read them packed, so any other figure means the pixels would come out skewed. A writer that
    // set the flag and left the figure 0 said nothing.
    const uint32_t sourceBytes = format == FORMAT::L8 ? 1 : bitCount / 8;
    const uint64_t rowBytes = uint64_t(width) * sourceBytes;
    const uint32_t pitch = Word(data, 20);
    const bool pitchGiven = FormatIsCompressed(format) ? (flags & DDSD_LINEARSIZE) : (flags & DDSD_PITCH);
    const uint64_t expectedPitch =
        FormatIsCompressed(format) ? FormatLevelBytes(format, width, height) : rowBytes;
    if (pitchGiven && pitch != 0 && pitch != expectedPitch)
    {
        error = "DDS damaged: pitch " + std::to_string(pitch) + " where " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels take " + std::to_string(expectedPitch);
        return false;
    }
    const uint32_t chain = MipChainLength(width, height);
    if (mipCount > chain)
    {
        error = "DDS damaged: " + std::to_string(mipCount) + " mip levels where " + std::to_string(width) +
                " x " + std::to_string(height) + " pixels have " + std::to_string(chain);
        return false;
    }
    // Every level's size is known from the header: all of them must be in the file before any is copied.
    std::vector<size_t> levelBytes(mipCount);
    size_t total = 0;
    for (uint32_t level = 0; level < mipCount; ++level)
    {
        uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        levelBytes[level] =
            FormatIsCompressed(format) ? FormatLevelBytes(format, w, h) : size_t(w) * h * sourceBytes;
        total += levelBytes[level];
    }
    if (total > size - HEADER_BYTES)
    {
        error = "DDS file truncated: " + std::to_string(mipCount) + " levels take " + std::to_string(total) +
                " bytes, the file holds " + std::to_string(size - HEADER_BYTES);
        return false;
    }

    IMAGE image{width, height, format, {}};
    const uint8_t* level = data + HEADER_BYTES;
    for (uint32_t index = 0; index < mipCount; ++index)
    {
        uint32_t w = std::max(1u, width >> index), h = std::max(1u, height >> index);
        std::vector<uint8_t> bytes(level, level + levelBytes[index]);
        if (!FormatIsCompressed(format) && format != FORMAT::L8)
        {
            // Reorder each pixel into B, G, R(, A) memory order.
            uint32_t outBytes = FormatRowBytes(format, 1);
            std::vector<uint8_t> ordered(size_t(w) * h * outBytes);
            for (size_t p = 0; p < size_t(w) * h; ++p)
                for (uint32_t c = 0; c < outBytes; ++c)
                    ordered[p * outBytes + c] =
                        byteOf[c] >= 0 ? bytes[p * sourceBytes + size_t(byteOf[c])] : 255;
            bytes = std::move(ordered);
        }
        image.levels.push_back(std::move(bytes));
        level += levelBytes[index];
    }
    out = std::move(image);
    return true;
}
