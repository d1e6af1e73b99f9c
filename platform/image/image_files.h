// Picture files: JPEG (TurboJPEG), PNG (libpng) and DDS (our own reader: A8R8G8B8, X8R8G8B8, R8G8B8 and L8
// in any byte order of their masks, DXT1/3/5, with their mip chains) decoded into IMAGEs, and PNG writing
// for screenshots. The kind of a file is told by its first bytes, not its name. Every decoder checks sizes
// against the bytes it was given; a truncated or damaged file is an error with a message, never a crash,
// and a header claiming more pixels than the file could hold is refused before the picture is allocated.
#pragma once

#include "platform/image/image.h"

#include <cstddef>
#include <cstdint>
#include <string>

// JPEG decodes to X8R8G8B8, PNG to A8R8G8B8, DDS to its own format and levels.
bool DecodeImage(const uint8_t* data, size_t size, IMAGE& out, std::string& error);
bool ReadImageFile(const std::string& path, IMAGE& out, std::string& error);

bool DecodeJpeg(const uint8_t* data, size_t size, IMAGE& out, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, IMAGE& out, std::string& error);
bool DecodeDds(const uint8_t* data, size_t size, IMAGE& out, std::string& error);

// Writes 0xAARRGGBB pixels, top row first, as an 8-bit RGBA PNG, replacing the file whole (see
// platform/file_output.h); on failure *error, when given, names the file and the reason.
bool WritePng(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height,
              std::string* error = nullptr);
