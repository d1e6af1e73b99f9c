// Textures from picture files and from in-memory bitmaps, created on any device: the loaders decode on the
// CPU (platform/image), then create the texture and fill every level through locks. Also the screenshot:
// a device's back buffer or render target written to a PNG file.
#pragma once

#include "platform/device.h"

#include <cstddef>
#include <memory>
#include <string>

// A picture file at its own size and format, with its own mip chain (DDS) or a full generated one (JPEG,
// PNG). Null, with the reason in error, when the file is missing, damaged or of an unsupported kind.
std::unique_ptr<TEXTURE> LoadTexture(DEVICE& device, const std::string& path, std::string& error);

// The texture a model's material names, looked for in folder (which ends in '/'). A name that could leave
// the folder (absolute, or with a ".." part) is refused without anything being opened: refused is then
// true. Null, with the reason in error, as for LoadTexture.
std::unique_ptr<TEXTURE> LoadNamedTexture(DEVICE& device, const std::string& folder, const std::string& name,
                                          bool& refused, std::string& error);

// A picture file scaled to width × height and converted to format (uncompressed formats; L8 takes the
// luminance), with levels mip levels (FULL_MIP_CHAIN: all).
std::unique_ptr<TEXTURE> LoadTextureScaled(DEVICE& device, const std::string& path, uint32_t width,
                                           uint32_t height, uint32_t levels, USAGE usage, FORMAT format,
                                           std::string& error);

// A packed device-independent bitmap (platform/bitmap.h: header, then bottom-up rows padded to 4 bytes;
// 24 or 32 bits a pixel, uncompressed) of size bytes, scaled to width × height and converted to format.
// The bytes are checked against size: a header or pixels reaching past it are an error.
std::unique_ptr<TEXTURE> LoadTextureFromBitmap(DEVICE& device, const void* data, size_t size, uint32_t width,
                                               uint32_t height, uint32_t levels, USAGE usage, FORMAT format,
                                               std::string& error);

// Writes the back buffer (target null; opaque, as the window shows it) or a render target (with its alpha)
// to a PNG file, top row first. False on the headless device, which has no pixels.
bool SaveToPng(DEVICE& device, TEXTURE* target, const std::string& path);
