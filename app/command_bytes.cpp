/*
 * Writes and reads a COMMAND field by field; both functions must keep the same order and widths,
 * since the bytes carry no field names.
 */
#include "app/command_bytes.h"

void PutCommand(BYTE_WRITER& out, const COMMAND& c)
{
    out.U8(uint8_t(c.kind));
    out.I32(c.side);
    out.U16(uint16_t(c.units.size()));
    for (OBJECT_ID id : c.units)
        out.Id(id);
    out.Id(c.object);
    out.I32(c.type);
    out.I32(c.tile.x), out.I32(c.tile.y);
}

bool GetCommand(BYTE_READER& in, COMMAND& c)
{
    const uint8_t kind = in.U8();
    if (kind >= COMMAND_KINDS) return false;
    c.kind = COMMAND_KIND(kind);
    c.side = in.I32();
    // With 20 bytes left, 20 / 8 = 2, so a count of 3 fails and no units are read.
    c.units.resize(in.Count(in.U16(), 8));
    for (OBJECT_ID& id : c.units)
        id = in.Id();
    c.object = in.Id();
    c.type = in.I32();
    c.tile.x = in.I32(), c.tile.y = in.I32();
    return in.ok;
}
