/*
 * Makes JPEG, PNG and bitmap data on the fly and checks the way from file bytes to decoded image
 * and on to texture. Helpers encode a valid picture, and others then alter its header or repeat
 * its scan, so that a damaged file differs from a good one in a known place. The decoding tests
 * cover correct pixels, refusals with their messages and cuts at successive lengths. The texture
 * tests load through a headless device and lock the result where they need to read its pixels.
 * Tests that go through the disk write their input under a scratch folder first.
 */
#include "platform/bitmap.h"
#include "platform/headless/headless_device.h"
#include "platform/image/image_files.h"
#include "platform/image/texture_loader.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::string ScratchPath(const std::string& name)
{
    // The process id keeps test processes running at the same time apart. Within one process a
    // name gives the same path again, so a later write replaces the earlier file.
    auto folder = std::filesystem::temp_directory_path() / ("vardek_picture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

std::vector<uint8_t> Jpeg(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, int flags = 0)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    tjhandle handle = tjInitCompress();
    // A null buffer makes the library allocate one, which must go back through tjFree once the
    // bytes are copied. Full chroma resolution and quality 95 keep a flat colour close to what was
    // asked for.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), int(width), 0, int(height), TJPF_RGB, &out, &size, TJSAMP_444, 95, flags);
    std::vector<uint8_t> file(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return file;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight after the call.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(PICTURE_FILES, JpegDecodesToOpaqueBgrx)
{
    // Progressive as well: the bound on its decoding work leaves an ordinary file of ten scans alone.
    for (int flags : {0, TJFLAG_PROGRESSIVE})
    {
        std::vector<uint8_t> file = Jpeg(32, 16, 200, 100, 50, flags);
        IMAGE image;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << error;
        EXPECT_EQ(image.format, FORMAT::X8R8G8B8);
        EXPECT_EQ(image.width, 32u);
        EXPECT_EQ(image.height, 16u);
        // Pixel x 7, y 5: (5 × 32 + 7) × 4 = byte 668. The bytes run blue, green, red, filler, the
        // reverse of the order given to Jpeg, and lossy coding needs the margin of 3.
        const uint8_t* p = &image.levels[0][(5 * 32 + 7) * 4];
        EXPECT_NEAR(p[0], 50, 3);
        EXPECT_NEAR(p[1], 100, 3);
        EXPECT_NEAR(p[2], 200, 3);
        EXPECT_EQ(p[3], 255);
    }
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Png(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000 | uint32_t(i * 2654435761u >> 8); // noise, so the stream is not all runs
    std::string path = ScratchPath("noise.png");
    // EXPECT rather than ASSERT, since GoogleTest's fatal assertions work only in functions
    // returning void.
    EXPECT_TRUE(WritePng(path, pixels.data(), width, height));
    return ReadBytes(path);
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count)
{
    // Highest byte first: 4096 in two bytes is 0x10, 0x00. Bits above count bytes are dropped, and
    // the target bytes must already exist.
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * (count - 1 - i)));
}

// The JPEG with its frame header claiming width × height.
std::vector<uint8_t> JpegClaiming(std::vector<uint8_t> jpeg, uint32_t width, uint32_t height)
{
    // FF C0 opens a baseline frame header: two bytes of marker, two of length, one of precision,
    // then height at 5 and width at 7. The bound keeps the last byte written, i + 8, inside the
    // file. A progressive file uses another marker, so it ends in the failure below and comes back
    // unchanged.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            PutBigEndian(jpeg, i + 5, height, 2);
            PutBigEndian(jpeg, i + 7, width, 2);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The JPEG with its one scan given scans times over: the shape of a hostile progressive file, whose cost
// grows with scans × pixels.
std::vector<uint8_t> JpegRepeatingItsScan(const std::vector<uint8_t>& jpeg, int scans)
{
    // Finds FF DA, the start of the scan. Everything before it, tables and frame header included,
    // is copied once.
    size_t start = 2;
    while (start + 1 < jpeg.size() && !(jpeg[start] == 0xFF && jpeg[start + 1] == 0xDA))
        ++start;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(start));
    // The last two bytes are the end marker. They are left out of each copy and added once at the
    // end, or decoding would stop after the first scan.
    for (int i = 0; i < scans; ++i)
        out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(start), jpeg.end() - 2);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The PNG with its header chunk claiming width × height, its checksum made good again.
std::vector<uint8_t> PngClaiming(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, so it must
    // be computed after both sizes are in place. With a stale one the file would be refused for
    // its checksum, not for its size.
    PutBigEndian(png, 29, uint32_t(crc32(0, &png[12], 17)), 4);
    return png;
}

TEST(PICTURE_FILES, DamagedFilesAreErrorsWithAMessage)
{
    std::vector<uint8_t> jpeg = Jpeg(64, 64, 10, 20, 30);
    std::vector<uint8_t> png = Png(64, 64);
    // 17 scans of a 4096² picture: one more than any picture may take, and each scan's bytes are enough
    // that no other check refuses it first.
    std::vector<uint8_t> manyScans =
        JpegClaiming(JpegRepeatingItsScan(Jpeg(1024, 1024, 10, 20, 30), 17), 4096, 4096);
    std::vector<uint8_t> flipped = png;
    flipped[png.size() / 2] ^= 0x10; // inside the pixel data: its checksum no longer holds
    struct
    {
        const char* name;
        std::vector<uint8_t> file;
        // How the error must begin. The claimed sizes sit on both sides of the limit: a PNG of
        // 4096 × 4096 passes the size check and fails as damaged for want of pixel data, while one
        // row more is out of range.
        const char* message;
    } cases[] = {
        {"JPEG cut in its pixel data", {jpeg.begin(), jpeg.end() - 4}, "JPEG damaged"},
        {"JPEG header only", {jpeg.begin(), jpeg.begin() + 20}, "JPEG"},
        {"JPEG claiming 4096 x 4096", JpegClaiming(jpeg, 4096, 4096), "JPEG damaged: 4096 x 4096"},
        {"JPEG claiming 8192 x 4096", JpegClaiming(jpeg, 8192, 4096), "JPEG size out of range: 8192 x 4096"},
        {"JPEG of 17 scans of 4096 x 4096", manyScans, "JPEG refused: 17 scans of 4096 x 4096"},
        {"bare PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "PNG"},
        {"PNG signature and chunk start",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
         "PNG"},
        {"PNG cut in half", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)}, "PNG damaged"},
        {"PNG pixel byte flipped", flipped, "PNG damaged"},
        {"PNG claiming 4096 x 4096", PngClaiming(png, 4096, 4096), "PNG damaged: 4096 x 4096"},
        {"PNG claiming 4096 x 4097", PngClaiming(png, 4096, 4097), "PNG size out of range: 4096 x 4097"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "unknown picture file kind"},
    };
    for (const auto& c : cases)
    {
        IMAGE image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), image, error)) << c.name;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
        // A failed decode must leave no levels behind, so partly decoded pixels cannot pass for a
        // picture.
        EXPECT_TRUE(image.levels.empty()) << c.name;
    }
    IMAGE image;
    std::string error;
    EXPECT_FALSE(ReadImageFile(ScratchPath("missing.jpg"), image, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(PICTURE_FILES, EveryTruncationIsRefused)
{
    // Damage past the header is only found by decoding, so every cut is tried, the header's too. A PNG cut
    // inside its 12-byte closing chunk still holds every pixel; every cut before that must be refused.
    const std::vector<uint8_t> jpeg = Jpeg(48, 40, 90, 160, 30), png = Png(24, 20);
    // The closing chunk is 4 bytes of length, 4 of type and 4 of checksum, with no data. The JPEG
    // is refused even when only its last byte is missing.
    for (const auto& [file, refusedBelow] : {std::pair{jpeg, jpeg.size()}, std::pair{png, png.size() - 12}})
    {
        IMAGE whole;
        std::string error;
        // The whole file must decode first, or the refusals below would prove nothing about the
        // cuts.
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), whole, error)) << error;
        for (size_t length = 0; length < refusedBelow; ++length)
        {
            IMAGE image;
            // The string is shared by all the cuts, so an old message would hide a refusal that
            // gives none.
            error.clear();
            EXPECT_FALSE(DecodeImage(file.data(), length, image, error)) << length << " of " << file.size();
            EXPECT_FALSE(error.empty()) << length;
        }
    }
}

TEST(PICTURE_FILES, PngWrittenThenReadGivesTheSamePixels)
{
    // Alpha varies on purpose: 0x000000FF is fully transparent yet must keep its blue, so neither
    // writing nor reading may scale colour by alpha or drop it.
    const uint32_t pixels[6] = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF, 0x12345678, 0xFF000000};
    std::string path = ScratchPath("round.png");
    ASSERT_TRUE(WritePng(path, pixels, 3, 2));
    IMAGE image;
    std::string error;
    ASSERT_TRUE(ReadImageFile(path, image, error)) << error;
    ASSERT_EQ(image.format, FORMAT::A8R8G8B8);
    // Guards the comparison below, which reads all 24 bytes.
    ASSERT_EQ(image.levels[0].size(), sizeof pixels);
    EXPECT_EQ(std::memcmp(image.levels[0].data(), pixels, sizeof pixels), 0);
}

TEST(TEXTURE_LOADER, PictureScaledToTheMapAsLuminance)
{
    // 4 × 2: left half white, right half pure red; scaled to 2 × 1 as the heightmap mask is.
    const uint32_t pixels[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000,
                                0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000};
    std::string path = ScratchPath("mask.png");
    ASSERT_TRUE(WritePng(path, pixels, 4, 2));
    auto device = CreateHeadlessDevice();
    std::string error;
    auto texture = LoadTextureScaled(*device, path, 2, 1, 1, USAGE::DYNAMIC, FORMAT::L8, error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->Format(), FORMAT::L8);
    LOCKED_RECT locked;
    // The pixels may be read only between a successful lock and UnlockRect, so failure here must
    // end the test.
    ASSERT_TRUE(texture->LockRect(0, locked, LOCK_READONLY));
    auto* bytes = static_cast<const uint8_t*>(locked.bits);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 54); // 0.2125 × 255
    texture->UnlockRect(0);

    // The same 4 × 2 picture enlarged, to a size that is no power of two and has other
    // proportions.
    auto grown = LoadTextureScaled(*device, path, 150, 150, 1, USAGE::DYNAMIC, FORMAT::L8, error);
    ASSERT_TRUE(grown) << error;
    EXPECT_EQ(grown->Width(), 150u);
    EXPECT_FALSE(
        LoadTextureScaled(*device, ScratchPath("absent.jpg"), 2, 1, 1, USAGE::DYNAMIC, FORMAT::L8, error));
}

TEST(TEXTURE_LOADER, FilePicturesGetAFullMipChain)
{
    std::string path = ScratchPath("ground.jpg");
    WriteFile(path, Jpeg(64, 32, 0, 128, 0));
    auto device = CreateHeadlessDevice();
    std::string error;
    auto texture = LoadTexture(*device, path, error);
    ASSERT_TRUE(texture) << error;
    // Widths 64, 32, 16, 8, 4, 2, 1 make seven levels. The height reaches 1 a level earlier and
    // stays there.
    EXPECT_EQ(texture->LevelCount(), 7u);
    EXPECT_EQ(texture->Width(6), 1u);
}

TEST(TEXTURE_LOADER, BitmapFromMemoryComesOutTopRowFirst)
{
    // 3 × 2 at 24 bits: rows of 9 bytes padded to 12, bottom row first.
    std::vector<uint8_t> dib(sizeof(BITMAP_HEADER) + 24, 0);
    BITMAP_HEADER header;
    header.width = 3;
    header.height = 2;
    header.imageSize = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    uint8_t* pixels = dib.data() + sizeof header;
    pixels[0] = 0x11;      // bottom row, first pixel, blue
    // The second row in memory is the top one and starts at byte 12, after the padding; red is the
    // third byte of a pixel.
    pixels[12 + 2] = 0x22; // top row, first pixel, red
    auto device = CreateHeadlessDevice();
    std::string error;
    auto texture = LoadTextureFromBitmap(*device, dib.data(), dib.size(), 3, 2, 1, USAGE::DYNAMIC,
                                         FORMAT::R8G8B8, error);
    ASSERT_TRUE(texture) << error;
    LOCKED_RECT locked;
    ASSERT_TRUE(texture->LockRect(0, locked, LOCK_READONLY));
    auto* bytes = static_cast<const uint8_t*>(locked.bits);
    EXPECT_EQ(bytes[2], 0x22);
    // The second row is found by the pitch the lock reports, since a texture row may be wider than
    // its 9 bytes of pixels.
    EXPECT_EQ(bytes[locked.pitch + 0], 0x11);
    texture->UnlockRect(0);

    // The size an unpadded row count gives (3 × 24 × 2 / 8 = 18 pixel bytes) is short of the padded rows.
    EXPECT_FALSE(LoadTextureFromBitmap(*device, dib.data(), sizeof header + 18, 3, 2, 1, USAGE::DYNAMIC,
                                       FORMAT::R8G8B8, error));
    // The 18 bytes offered fall short of the 24 that two padded rows take, and the message has to
    // say so.
    EXPECT_NE(error.find("past the given size"), std::string::npos);
    // The data has its full size again, so the negative width is the only thing left to refuse.
    // The buffer holds its own copy of the header, which is why it is copied in once more.
    header.width = -3;
    std::memcpy(dib.data(), &header, sizeof header);
    EXPECT_FALSE(LoadTextureFromBitmap(*device, dib.data(), dib.size(), 3, 2, 1, USAGE::DYNAMIC,
                                       FORMAT::R8G8B8, error));
}
} // namespace
