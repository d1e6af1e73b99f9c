// BYTE_WRITER: the writing half of BYTE_READER, little-endian numbers appended to a byte buffer, for the
// game's own files and messages (replays, saves, the network's messages).
#pragma once

#include "objects/mapobject.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

class BYTE_WRITER
{
  public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Little(v, 2); }
    void U32(uint32_t v) { Little(v, 4); }
    void I32(int32_t v) { Little(uint32_t(v), 4); }
    void U64(uint64_t v) { Little(v, 8); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Id(OBJECT_ID id) { I32(id.side), U32(id.serial); }
    std::vector<uint8_t> bytes;

  private:
    void Little(uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
};
