#include "platform/image/texture_loader.h"

#include "platform/bitmap.h"
#include "platform/file_input.h"
#include "platform/image/image_files.h"

#include <cstring>

namespace
{
std::unique_ptr<TEXTURE> CreateFromImage(DEVICE& device, const IMAGE& image, USAGE usage, std::string& error)
{
    auto levels = uint32_t(image.levels.size());
    std::unique_ptr<TEXTURE> texture =
        device.CreateTexture(image.width, image.height, levels, usage, image.format);
    if (!texture)
    {
        error = "the device cannot create a " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " texture of this format";
        return nullptr;
    }
    for (uint32_t level = 0; level < levels; ++level)
    {
        LOCKED_RECT locked;
        if (!texture->LockRect(level, locked, LOCK_NONE))
        {
            error = "cannot lock a new texture";
            return nullptr;
        }
        std::memcpy(locked.bits, image.levels[level].data(),
                    FormatLevelBytes(image.format, texture->Width(level), texture->Height(level)));
        texture->UnlockRect(level);
    }
    return texture;
}

// Scales, converts and builds the mip chain the caller asked for.
bool Prepare(IMAGE& image, uint32_t width, uint32_t height, uint32_t levels, FORMAT format,
             std::string& error)
{
    if (FormatIsCompressed(image.format) || FormatIsCompressed(format))
    {
        error = "compressed pictures cannot be scaled or converted";
        return false;
    }
    bool ok = (image.width == width && image.height == height) || ResizeImage(image, width, height, image);
    ok = ok && (image.format == format || ConvertImage(image, format, image));
    ok = ok && BuildMipChain(image, levels);
    if (!ok) error = "cannot scale or convert the picture";
    return ok;
}
} // namespace

std::unique_ptr<TEXTURE> LoadTexture(DEVICE& device, const std::string& path, std::string& error)
{
    IMAGE image;
    if (!ReadImageFile(path, image, error)) return nullptr;
    if (!FormatIsCompressed(image.format) && image.levels.size() == 1) BuildMipChain(image, FULL_MIP_CHAIN);
    return CreateFromImage(device, image, USAGE::STATIC, error);
}

std::unique_ptr<TEXTURE> LoadNamedTexture(DEVICE& device, const std::string& folder, const std::string& name,
                                          bool& refused, std::string& error)
{
    refused = !IsNameInsideFolder(name);
    if (refused)
    {
        error = PrintableText(name) + ": not a name inside " + PrintableText(folder);
        return nullptr;
    }
    return LoadTexture(device, folder + name, error);
}

std::unique_ptr<TEXTURE> LoadTextureScaled(DEVICE& device, const std::string& path, uint32_t width,
                                           uint32_t height, uint32_t levels, USAGE usage, FORMAT format,
                                           std::string& error)
{
    IMAGE image;
    if (!ReadImageFile(path, image, error)) return nullptr;
    if (!Prepare(image, width, height, levels, format, error)) return nullptr;
    return CreateFromImage(device, image, usage, error);
}

std::unique_ptr<TEXTURE> LoadTextureFromBitmap(DEVICE& device, const void* data, size_t size, uint32_t width,
                                               uint32_t height, uint32_t levels, USAGE usage, FORMAT format,
                                               std::string& error)
{
    BITMAP_HEADER header;
    if (!data || size < sizeof header)
    {
        error = "bitmap shorter than its header";
        return nullptr;
    }
    std::memcpy(&header, data, sizeof header);
    bool shapeOk = header.size >= sizeof header && header.width > 0 && header.height > 0 &&
                   uint32_t(header.width) <= MAX_TEXTURE_SIZE &&
                   uint32_t(header.height) <= MAX_TEXTURE_SIZE && header.compression == 0 &&
                   (header.bitCount == 24 || header.bitCount == 32);
    if (!shapeOk)
    {
        error = "bitmap is not an uncompressed bottom-up 24- or 32-bit picture";
        return nullptr;
    }
    uint32_t rowBytes = BitmapRowBytes(header.width, header.bitCount);
    if (header.size > size || uint64_t(rowBytes) * uint32_t(header.height) > size - header.size)
    {
        error = "bitmap pixels reach past the given size";
        return nullptr;
    }
    IMAGE image = MakeImage(uint32_t(header.width), uint32_t(header.height),
                            header.bitCount == 24 ? FORMAT::R8G8B8 : FORMAT::X8R8G8B8);
    const uint8_t* pixels = static_cast<const uint8_t*>(data) + header.size;
    uint32_t packedRow = FormatRowBytes(image.format, image.width);
    for (uint32_t row = 0; row < image.height; ++row)
        std::memcpy(&image.levels[0][size_t(row) * packedRow],
                    pixels + size_t(image.height - 1 - row) * rowBytes, packedRow);
    if (image.format == FORMAT::X8R8G8B8)
        for (size_t i = 3; i < image.levels[0].size(); i += 4)
            image.levels[0][i] = 255;
    if (!Prepare(image, width, height, levels, format, error)) return nullptr;
    return CreateFromImage(device, image, usage, error);
}

bool SaveToPng(DEVICE& device, TEXTURE* target, const std::string& path)
{
    std::vector<COLOR> pixels;
    uint32_t width = 0, height = 0;
    if (!device.ReadPixels(target, pixels, width, height)) return false;
    // The window shows the back buffer opaque whatever its alpha holds; a screenshot shows what the player
    // saw.
    if (!target)
        for (COLOR& p : pixels)
            p |= 0xFF000000;
    return WritePng(path, pixels.data(), width, height);
}
