#include "platform/image/image_files.h"

#include "platform/file_output.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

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
    IMAGE image = MakeImage(uint32_t(width), uint32_t(height), FORMAT::X8R8G8B8);
    // TJPF_BGRX writes the bytes B, G, R, X: our X8R8G8B8 memory order. A warning (a damaged but decodable
    // stream) still gives a picture.
    int result = tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), image.levels[0].data(),
                               width, width * 4, height, TJPF_BGRX, 0);
    if (result != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING)
    {
        error = std::string("JPEG: ") + tjGetErrorStr2(handle.get());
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
    png.format = PNG_FORMAT_BGRA;
    IMAGE image = MakeImage(png.width, png.height, FORMAT::A8R8G8B8);
    if (!png_image_finish_read(&png, nullptr, image.levels[0].data(), 0, nullptr))
    {
        error = std::string("PNG: ") + png.message;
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
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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
