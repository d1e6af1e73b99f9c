// libFuzzer entry point over the network's message reader, as both the host and a joined game read every
// packet a peer sends: any bytes give a message that writes back to exactly those bytes (so nothing was
// read past what came or left unread), or a refusal with one printable line, never a crash or a hang.
#include "net/message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NET_MESSAGE message;
    uint16_t version = 0;
    std::string error;
    if (DecodeMessage(data, size, message, version, error) == DECODED::GOOD)
    {
        const std::vector<uint8_t> again = EncodeMessage(message);
        if (again != std::vector<uint8_t>(data, data + size)) __builtin_trap();
        return 0;
    }
    if (error.empty()) __builtin_trap();
    for (char c : error)
        if (static_cast<unsigned char>(c) < 32 || c == 127) __builtin_trap();
    return 0;
}
