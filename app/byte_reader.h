// BYTE_READER: reads the little-endian numbers of the game's own files (replays, saves) out of a byte
// buffer. Every read past the end fails: it gives 0 and leaves ok false, so a reader checks ok once at the
// end instead of after every field.
#pragma once

#include "objects/mapobject.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class BYTE_READER
{
  public:
    explicit BYTE_READER(const std::vector<uint8_t>& bytes, size_t at = 0) : bytes(bytes), at(at) {}
    uint64_t Little(int count)
    {
        if (bytes.size() - at < size_t(count))
        {
            ok = false, at = bytes.size();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= uint64_t(bytes[at++]) << (8 * i);
        return v;
    }
    uint8_t U8() { return uint8_t(Little(1)); }
    uint16_t U16() { return uint16_t(Little(2)); }
    uint32_t U32() { return uint32_t(Little(4)); }
    int32_t I32() { return int32_t(U32()); }
    uint64_t U64() { return Little(8); }
    float Float() { return std::bit_cast<float>(U32()); }
    double F64() { return std::bit_cast<double>(U64()); }
    OBJECT_ID Id()
    {
        OBJECT_ID id;
        id.side = I32();
        id.serial = U32();
        return id;
    }
    bool AtEnd() const { return at == bytes.size(); }
    // A count read from the file, kept only if that many items of at least size bytes each can follow,
    // so that a damaged count never makes room for more than the file holds.
    size_t Count(uint64_t count, size_t size)
    {
        if (count > (bytes.size() - at) / size) ok = false, at = bytes.size(), count = 0;
        return size_t(count);
    }

    const std::vector<uint8_t>& bytes;
    size_t at; // the next byte to read
    bool ok = true;
};
