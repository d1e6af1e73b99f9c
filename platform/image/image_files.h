// Picture files: JPEG (TurboJPEG), PNG (libpng) and DDS (our own reader: A8R8G8B8, X8R8G8B8, R8G8B8 and L8
// in any byte order of their masks, DXT1/3/5, with their mip chains) decoded into IMAGEs, and PNG writing
// for screenshots. The kind of a file is told by its first bytes, not its name. Every decoder checks sizes
// against the bytes it was given; a truncated or damaged file is an error with a message, never a crash,
// and a header claiming more pixels than the file could hold is refused before the picture is allocated.
// Pictures are bounded by what the game can use, so that a small hostile file cannot cost gigabytes or
// minutes: each side at most MAX_PICTURE_SIZE, a file at most MAX_PICTURE_FILE_BYTES, and a progressive
// JPEG at most MAX_JPEG_SCAN_PIXELS of decoding work, all refused before anything is decoded.
#pragma once

#include "platform/image/image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest side of any picture the game reads: its own largest is the 800-pixel menu picture, and four
// times that, rounded up to a power of two, leaves room for finer art while a picture at the cap still
// decodes in a fraction of a second and well under the memory a texture of it needs anyway.
constexpr uint32_t MAX_PICTURE_SIZE = 4096;
// A DDS at the largest size, 32 bits a pixel, with its whole mip chain, is 85.3 MB; JPEG and PNG files of
// that size are smaller. Nothing larger is read.
constexpr size_t MAX_PICTURE_FILE_BYTES = 96u << 20;
// Every scan of a progressive JPEG passes over the whole picture, so its cost is scans × pixels. Sixteen
// scans at the largest size: a normal progressive file has about ten, and any picture the game ships is
// far inside it; a 4096² file of hundreds of tiny scans is refused before decoding instead of taking
// tens of seconds.
constexpr uint64_t MAX_JPEG_SCAN_PIXELS = 16ull * MAX_PICTURE_SIZE * MAX_PICTURE_SIZE;

// JPEG decodes to X8R8G8B8, PNG to A8R8G8B8, DDS to its own format and levels.
bool DecodeImage(const uint8_t* data, size_t size, IMAGE& out, std::string& error);
// The picture file at path, read with platform/file_input.h: a folder, FIFO or device under that name
// is an error like a missing file.
bool ReadImageFile(const std::string& path, IMAGE& out, std::string& error);

bool DecodeJpeg(const uint8_t* data, size_t size, IMAGE& out, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, IMAGE& out, std::string& error);
bool DecodeDds(const uint8_t* data, size_t size, IMAGE& out, std::string& error);

// 0xAARRGGBB pixels, top row first, as the bytes of an 8-bit RGBA PNG; false with the reason in error.
bool EncodePng(const uint32_t* argb, uint32_t width, uint32_t height, std::vector<uint8_t>& bytes,
               std::string& error);

// Writes 0xAARRGGBB pixels, top row first, as an 8-bit RGBA PNG, replacing the file whole (see
// platform/file_output.h); on failure *error, when given, names the file and the reason.
bool WritePng(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height,
              std::string* error = nullptr);
