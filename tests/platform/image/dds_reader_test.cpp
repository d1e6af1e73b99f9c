/*
 * Builds small DDS files in memory from a plain description of their header and feeds them to the
 * picture decoder. The first test runs accepted kinds through DecodeImage and compares format,
 * level count, width and leading pixel bytes; the second passes broken or unsupported files to
 * DecodeDds and compares the start of the error text. Both are tables of cases, and a case differs
 * from the default 4 × 4, 32-bit shape only in the fields it names. Payload bytes count upwards,
 * so an expected pixel value also tells which file byte it came from.
 */
#include "platform/image/image_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct DDS_SHAPE
{
    uint32_t width = 4, height = 4, mipCount = 0; // mipCount 0: no mip count flag
    // 0x41 is RGB with alpha; cases replace it with 0x40 for RGB alone, 0x4 for a FourCC or
    // 0x20000 for luminance.
    uint32_t pfFlags = 0x41, fourCc = 0, bitCount = 32;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}; // R, G, B, A
    uint32_t caps2 = 0;
    uint32_t pitch = 0; // when not 0, written with the pitch flag (the linear size flag for a FourCC)
};

uint32_t Code(const char* c)
{
    // The first character goes in the lowest byte, so "DXT1" gives 0x31545844 and lies in the file
    // in reading order. The string needs at least four characters.
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// A DDS file of the given shape followed by payload bytes counting up from 0.
std::vector<uint8_t> Dds(const DDS_SHAPE& s, size_t payload)
{
    // 128 is the 4-byte signature plus the 124-byte header. The vector starts zeroed, so header
    // fields not written below read as 0.
    std::vector<uint8_t> file(128 + payload);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    std::memcpy(file.data(), "DDS ", 4);
    put(4, 124);
    // The same field at offset 20 means bytes per row for plain pixels and bytes of the first
    // level for a FourCC, and this flag tells which.
    uint32_t pitchFlag = s.pitch == 0 ? 0 : s.pfFlags & 0x4 ? 0x80000 : 0x8;
    put(8, 0x1007 | (s.mipCount ? 0x20000 : 0) | pitchFlag);
    put(12, s.height);
    put(16, s.width);
    put(20, s.pitch);
    put(28, s.mipCount);
    put(76, 32);
    put(80, s.pfFlags);
    put(84, s.fourCc);
    put(88, s.bitCount);
    for (int i = 0; i < 4; ++i)
        put(92 + 4 * size_t(i), s.masks[i]);
    put(112, s.caps2);
    for (size_t i = 0; i < payload; ++i)
        file[128 + i] = uint8_t(i);
    return file;
}

TEST(DDS_READER, ReadsTheSupportedKindsWithTheirMipChains)
{
    DDS_SHAPE argb;
    argb.width = argb.height = 2;
    argb.mipCount = 2;
    DDS_SHAPE abgr = argb;
    abgr.masks[0] = 0xFF, abgr.masks[2] = 0xFF0000; // red and blue swapped in memory
    DDS_SHAPE xrgb = argb;
    // Only the alpha flag goes; the alpha mask stays set. The expected fourth byte is therefore
    // 255, not the 3 stored in the file.
    xrgb.pfFlags = 0x40;
    DDS_SHAPE rgb = argb;
    rgb.bitCount = 24;
    rgb.pfFlags = 0x40;
    DDS_SHAPE lum;
    lum.pfFlags = 0x20000, lum.bitCount = 8, lum.masks[0] = 0xFF;
    DDS_SHAPE dxt1;
    dxt1.width = 8, dxt1.height = 4, dxt1.mipCount = 4, dxt1.pfFlags = 0x4, dxt1.fourCc = Code("DXT1");
    DDS_SHAPE dxt5 = dxt1;
    dxt5.fourCc = Code("DXT5"), dxt5.mipCount = 0;
    struct
    {
        const char* name;
        DDS_SHAPE shape;
        // Exactly the bytes that the levels take, with none to spare: two levels of 32-bit 2 × 2
        // need 16 + 4.
        size_t payload;
        FORMAT format;
        size_t levels;
        // In the decoded order of blue, green, red, alpha; its length also sets how many bytes are
        // compared. A8B8G8R8 stores red first, so file bytes 0, 1, 2, 3 become 2, 1, 0, 3.
        std::vector<uint8_t> firstPixel;
    } cases[] = {
        {"A8R8G8B8", argb, 16 + 4, FORMAT::A8R8G8B8, 2, {0, 1, 2, 3}},
        {"A8B8G8R8", abgr, 16 + 4, FORMAT::A8R8G8B8, 2, {2, 1, 0, 3}},
        {"X8R8G8B8", xrgb, 16 + 4, FORMAT::X8R8G8B8, 2, {0, 1, 2, 255}},
        {"R8G8B8", rgb, 12 + 3, FORMAT::R8G8B8, 2, {0, 1, 2}},
        {"L8", lum, 16, FORMAT::L8, 1, {0}},
        // 8 × 4 has a chain of 4 levels: 8 × 4, 4 × 2, 2 × 1, 1 × 1, each at least one block
        {"DXT1", dxt1, 16 + 8 + 8 + 8, FORMAT::DXT1, 4, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"DXT5", dxt5, 32, FORMAT::DXT5, 1, {0, 1}},
        {"pitch of packed rows",
         [&]
         {
             DDS_SHAPE p = argb;
             p.pitch = 8;
             return p;
         }(),
         16 + 4,
         FORMAT::A8R8G8B8,
         2,
         {0, 1, 2, 3}},
        {"linear size of a DXT level",
         [&]
         {
             DDS_SHAPE p = dxt1;
             // 8 × 4 pixels are two blocks of 8 bytes.
             p.pitch = 16;
             return p;
         }(),
         40,
         FORMAT::DXT1,
         4,
         {0}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> file = Dds(c.shape, c.payload);
        IMAGE image;
        std::string error;
        // Must stop the test on failure, because levels[0] is read below.
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << c.name << ": " << error;
        EXPECT_EQ(image.format, c.format) << c.name;
        EXPECT_EQ(image.levels.size(), c.levels) << c.name;
        EXPECT_EQ(image.width, c.shape.width);
        std::vector<uint8_t> first(image.levels[0].begin(),
                                   image.levels[0].begin() + std::ptrdiff_t(c.firstPixel.size()));
        EXPECT_EQ(first, c.firstPixel) << c.name;
    }
}

TEST(DDS_READER, RefusesWhatItCannotReadWithAClearMessage)
{
    DDS_SHAPE dx10;
    dx10.pfFlags = 0x4, dx10.fourCc = Code("DX10");
    DDS_SHAPE cube;
    cube.caps2 = 0x200;
    DDS_SHAPE r5g6b5;
    r5g6b5.bitCount = 16, r5g6b5.pfFlags = 0x40;
    r5g6b5.masks[0] = 0xF800, r5g6b5.masks[1] = 0x7E0, r5g6b5.masks[2] = 0x1F, r5g6b5.masks[3] = 0;
    DDS_SHAPE huge;
    // 0x10000000 × 4 pixels of 4 bytes are 2^32 bytes, which wraps to 0 in 32 bits and would then
    // seem to fit the payload.
    huge.width = 0x10000000;
    DDS_SHAPE claimsLarge;
    claimsLarge.width = claimsLarge.height = 4096;
    DDS_SHAPE pastTheCap;
    pastTheCap.width = 8192;
    DDS_SHAPE padded;
    padded.pitch = 20; // 4 pixels of 4 bytes in rows of 20
    DDS_SHAPE dxtSize;
    dxtSize.pfFlags = 0x4, dxtSize.fourCc = Code("DXT1"), dxtSize.pitch = 64;
    DDS_SHAPE chain;
    chain.mipCount = 3;
    DDS_SHAPE tooManyLevels = chain;
    // The payload of 200 bytes exceeds the 84 that three levels take, so only the level count is
    // wrong.
    tooManyLevels.mipCount = 4; // 4 × 4 has three
    std::vector<uint8_t> headerCut = Dds(DDS_SHAPE{}, 64);
    // The signature survives, but the 128 bytes before the pixels do not.
    headerCut.resize(100);
    struct
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"DX10 header", Dds(dx10, 64), "unsupported DDS kind: FourCC DX10"},
        {"cube map", Dds(cube, 64 * 6), "unsupported DDS kind: cube map"},
        {"16-bit", Dds(r5g6b5, 32), "unsupported DDS kind: 16-bit"},
        {"first level cut", Dds(DDS_SHAPE{}, 63), "DDS file truncated"},
        {"mip chain cut", Dds(chain, 64 + 16 + 3), "DDS file truncated: 3 levels take 84 bytes"},
        {"4096 x 4096 in 64 bytes", Dds(claimsLarge, 64), "DDS file truncated"},
        {"8192 wide", Dds(pastTheCap, 64), "DDS size out of range: 8192 x 4"},
        {"header cut", headerCut, "not a DDS file"},
        {"absurd size", Dds(huge, 64), "DDS size out of range"},
        {"padded rows", Dds(padded, 80), "DDS damaged: pitch 20 where 4 x 4 pixels take 16"},
        {"wrong DXT level size", Dds(dxtSize, 8), "DDS damaged: pitch 64 where 4 x 4 pixels take 8"},
        {"more levels than the chain", Dds(tooManyLevels, 200), "DDS damaged: 4 mip levels"},
    };
    for (const auto& c : cases)
    {
        IMAGE image;
        std::string error;
        EXPECT_FALSE(DecodeDds(c.file.data(), c.file.size(), image, error)) << c.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may go on with more detail.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
    }
}
} // namespace
