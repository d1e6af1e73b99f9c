#include "platform/image/image_files.h"

#include "platform/file_output.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace
{
// A Huffman-coded JPEG spends at least one bit on each 8 × 8 block of its largest component, so a file can
// hold no more than 512 pixels a byte; a header claiming more is damaged, and refusing it before the
// picture is allocated keeps a small file from costing the memory and time of a huge one.
constexpr uint64_t JPEG_PIXELS_PER_BYTE = 512;
// Deflate turns one byte into at most 1032 (a 258-byte match in two one-bit codes).
constexpr uint64_t DEFLATE_EXPANSION = 1032;

// Bits a pixel of the PNG's own format takes, from its header chunk (which libpng has checked by the time
// this is asked); 0 for a colour type libpng would not have accepted.
uint32_t PngBitsPerPixel(const uint8_t* data)
{
    const uint32_t depth = data[24], colourType = data[25];
    const uint32_t channels = colourType == 0 || colourType == 3 ? 1
                              : colourType == 2                  ? 3
                              : colourType == 4                  ? 2
                              : colourType == 6                  ? 4
                                                                 : 0;
    return depth * channels;
}
} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, IMAGE& out, std::string& error)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!handle || tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height,
                                       &subsampling, &colorspace) != 0)
    {
        error = std::string("JPEG: ") + tjGetErrorStr2(handle.get());
        return false;
    }
    if (width <= 0 || height <= 0 || uint32_t(width) > MAX_TEXTURE_SIZE ||
        uint32_t(height) > MAX_TEXTURE_SIZE)
    {
        error = "JPEG size out of range";
        return false;
    }
    if (uint64_t(width) * uint64_t(height) > JPEG_PIXELS_PER_BYTE * size)
    {
        error = "JPEG damaged: " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels cannot fit in " + std::to_string(size) + " bytes";
        return false;
    }
    IMAGE image = MakeImage(uint32_t(width), uint32_t(height), FORMAT::X8R8G8B8);
    // TJPF_BGRX writes the bytes B, G, R, X: our X8R8G8B8 memory order. TurboJPEG calls a truncated or
    // damaged stream a warning and fills what is missing with grey; stopping at the warning makes it the
    // error it is. The scan limit stops a progressive file of endless tiny scans.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), image.levels[0].data(), width,
                      width * 4, height, TJPF_BGRX, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    {
        error = std::string("JPEG damaged: ") + tjGetErrorStr2(handle.get());
        return false;
    }
    for (size_t i = 3; i < image.levels[0].size(); i += 4)
        image.levels[0][i] = 255;
    out = std::move(image);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, IMAGE& out, std::string& error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
    {
        error = std::string("PNG: ") + png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > MAX_TEXTURE_SIZE || png.height > MAX_TEXTURE_SIZE)
    {
        png_image_free(&png);
        error = "PNG size out of range";
        return false;
    }
    if (uint64_t(png.width) * png.height * PngBitsPerPixel(data) / 8 > DEFLATE_EXPANSION * size)
    {
        png_image_free(&png);
        error = "PNG damaged: " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                " pixels cannot fit in " + std::to_string(size) + " bytes";
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    IMAGE image = MakeImage(png.width, png.height, FORMAT::A8R8G8B8);
    if (!png_image_finish_read(&png, nullptr, image.levels[0].data(), 0, nullptr))
    {
        error = std::string("PNG damaged: ") + png.message;
        png_image_free(&png);
        return false;
    }
    out = std::move(image);
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, IMAGE& out, std::string& error)
{
    if (!data || size < 4)
    {
        error = "picture file empty or too short";
        return false;
    }
    if (data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, size, out, error);
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return DecodePng(data, size, out, error);
    if (std::memcmp(data, "DDS ", 4) == 0) return DecodeDds(data, size, out, error);
    error = "unknown picture file kind";
    return false;
}

bool ReadImageFile(const std::string& path, IMAGE& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot open " + path;
        return false;
    }
    // A block at a time: byte by byte through the stream's iterator, reading the pictures took most of a
    // match's start-up in the sanitizer build.
    std::vector<uint8_t> bytes;
    char block[1 << 16];
    while (file.read(block, sizeof block) || file.gcount() > 0)
        bytes.insert(bytes.end(), block, block + file.gcount());
    return DecodeImage(bytes.data(), bytes.size(), out, error);
}

bool WritePng(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height,
              std::string* error)
{
    std::string ignored;
    std::string& reason = error ? *error : ignored;
    if (!argb || width == 0 || height == 0)
    {
        reason = "cannot write " + path + ": no pixels";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    // 0xAARRGGBB words are the bytes B, G, R, A in memory.
    png.format = PNG_FORMAT_BGRA;
    // Encoded in memory first, so that the file is only ever replaced whole.
    png_alloc_size_t size = 0;
    bool encoded = png_image_write_to_memory(&png, nullptr, &size, 0, argb, int32_t(width * 4), nullptr) != 0;
    std::vector<uint8_t> bytes(size);
    encoded = encoded &&
              png_image_write_to_memory(&png, bytes.data(), &size, 0, argb, int32_t(width * 4), nullptr) != 0;
    if (!encoded) reason = "cannot write " + path + ": " + png.message;
    png_image_free(&png);
    return encoded && WriteWholeFile(path, bytes.data(), size, reason);
}
