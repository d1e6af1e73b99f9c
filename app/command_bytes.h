// A COMMAND as bytes, the same in a replay's frame record and in a network frame: kind u8, side i32,
// units u16 count + (side i32, serial u32) each, object (i32, u32), type i32, tile x, y i32.
#pragma once

#include "app/byte_reader.h"
#include "app/byte_writer.h"
#include "players/command.h"

constexpr size_t COMMAND_BYTES = 27; // a command naming no units

void PutCommand(BYTE_WRITER& out, const COMMAND& command);
// False for an unknown kind or bytes that end inside the command.
bool GetCommand(BYTE_READER& in, COMMAND& command);
