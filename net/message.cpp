/*
 * Turns a NET_MESSAGE into the bytes of one packet and back. EncodeMessage builds the body first,
 * because the header in front of it states its length. DecodeMessage checks the header, then lets
 * GetBody read the fields and test their ranges, and accepts the message only if the body is used
 * up exactly. The two switches list each kind's fields in the same order, so a change to one needs
 * the same change in the other, and BodyLimit must leave room for it.
 */
#include "net/message.h"

#include "app/command_bytes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr uint8_t MAGIC[2] = {'V', 'N'};
constexpr size_t MAX_COMMANDS = 512; // a frame's, far above what four people click in one

// The largest body each kind may have; 0 for a kind this version does not know.
size_t BodyLimit(uint8_t kind)
{
    switch (MESSAGE_KIND(kind))
    {
    case MESSAGE_KIND::HELLO:
    case MESSAGE_KIND::REFUSE:
        // For HELLO this is a counted program version and a counted name, 2 + 64 + 1 + 24 = 91
        // bytes. REFUSE needs at most 1 + 2 + 64 = 67 and shares the bound.
        return 2 + 64 + 1 + NAME_MAX_BYTES;
    case MESSAGE_KIND::WELCOME:
        return 1;
    case MESSAGE_KIND::LOBBY:
        // The count, then up to four entries of side, name length and name: 1 + 4 * 26 = 105
        // bytes.
        return 1 + 4 * (1 + 1 + NAME_MAX_BYTES);
    case MESSAGE_KIND::START:
        return 4 + 5 * 4 + 1;
    case MESSAGE_KIND::COMMANDS:
    case MESSAGE_KIND::FRAME:
        return MESSAGE_MAX_BYTES - MESSAGE_HEADER_BYTES;
    case MESSAGE_KIND::HASH:
    case MESSAGE_KIND::END:
        // HASH takes 24 bytes and END 17, so one bound serves both.
        return 8 + 8 + 8 + 1;
    }
    // The cast accepts any byte, so a value without an enumerator passes through the switch and
    // ends here.
    return 0;
}

// The count is narrowed to its width but every byte is written, so the caller must keep a text
// with a short count to 255 bytes. NameOf keeps names well below that.
void PutText(BYTE_WRITER& out, const std::string& text, bool shortCount)
{
    if (shortCount)
        out.U8(uint8_t(text.size()));
    else
        out.U16(uint16_t(text.size()));
    for (char c : text)
        out.U8(uint8_t(c));
}

// Printable ASCII of at most limit bytes: it goes into the trace log and onto the screen.
bool GetText(BYTE_READER& in, std::string& text, bool shortCount, size_t limit)
{
    // Count holds the stated size to what can still follow, before the text is resized to it.
    const size_t size = in.Count(shortCount ? in.U8() : in.U16(), 1);
    if (size > limit) return false;
    text.resize(size);
    for (char& c : text)
        c = char(in.U8());
    // Where char is signed, bytes from 128 up are negative and fail the first comparison; where it
    // is unsigned they fail the second.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

// Does not apply MAX_COMMANDS itself, but the receiver rejects a message that holds more.
void PutCommands(BYTE_WRITER& out, const std::vector<COMMAND>& commands)
{
    out.U16(uint16_t(commands.size()));
    for (const COMMAND& c : commands)
        PutCommand(out, c);
}

bool GetCommands(BYTE_READER& in, std::vector<COMMAND>& commands)
{
    commands.resize(in.Count(in.U16(), COMMAND_BYTES));
    if (commands.size() > MAX_COMMANDS) return false;
    for (COMMAND& c : commands)
        if (!GetCommand(in, c)) return false;
    return true;
}

// Judges values only. A body that runs short is noted by the reader in ok, which DecodeMessage
// tests afterwards together with leftover bytes.
bool GetBody(BYTE_READER& in, NET_MESSAGE& m)
{
    switch (m.kind)
    {
    case MESSAGE_KIND::HELLO:
        return GetText(in, m.program, false, 64) && GetText(in, m.name, true, NAME_MAX_BYTES);
    case MESSAGE_KIND::REFUSE:
        m.reason = in.U8();
        // STARTED is the last REFUSAL, so a new reason added after it needs this bound moved.
        // HOST_LEFT plays the same part for END.
        return m.reason <= uint8_t(REFUSAL::STARTED) && GetText(in, m.program, false, 64);
    case MESSAGE_KIND::WELCOME:
        m.side = in.U8();
        return m.side < 4;
    case MESSAGE_KIND::LOBBY:
        m.lobby.resize(in.U8());
        if (m.lobby.size() > 4) return false;
        for (LOBBY_ENTRY& entry : m.lobby)
        {
            entry.side = in.U8();
            if (entry.side >= 4 || !GetText(in, entry.name, true, NAME_MAX_BYTES)) return false;
        }
        return true;
    case MESSAGE_KIND::START:
        m.seed = in.U32();
        m.sides = in.I32(), m.unitLimit = in.I32(), m.growth = in.I32(), m.difficulty = in.I32();
        m.people = in.U8();
        // The upper bound on people depends on the sides just read: a match of three sides accepts
        // one to three people.
        return m.sides >= 2 && m.sides <= 4 && m.unitLimit >= 1 && m.unitLimit <= 1000 && m.growth >= 0 &&
               m.growth <= 3 && m.difficulty >= 0 && m.difficulty <= 2 && m.people >= 1 &&
               m.people <= m.sides;
    case MESSAGE_KIND::COMMANDS:
        return GetCommands(in, m.commands);
    case MESSAGE_KIND::FRAME:
    {
        m.frame = in.U64();
        m.elapsedBits = in.U32();
        // The message keeps the raw bits, so the exact value is passed on; the float is made only
        // for the test. NaN, infinity and negative times are rejected, while negative zero passes.
        const float elapsed = std::bit_cast<float>(m.elapsedBits);
        return std::isfinite(elapsed) && elapsed >= 0 && GetCommands(in, m.commands);
    }
    case MESSAGE_KIND::HASH:
        m.frame = in.U64();
        m.gameTime = in.F64();
        m.hash = in.U64();
        return std::isfinite(m.gameTime);
    case MESSAGE_KIND::END:
        m.reason = in.U8();
        m.gameTime = in.F64();
        m.frame = in.U64();
        return m.reason <= uint8_t(ENDING::HOST_LEFT) && std::isfinite(m.gameTime);
    }
    return false;
}

// The kind indexes the table directly, so it must be a known one. DecodeMessage calls this only
// after BodyLimit has recognised the kind; entry 0 is a filler, as kinds start at 1.
const char* KindName(MESSAGE_KIND kind)
{
    static const char* const names[] = {"",      "hello",    "refuse", "welcome", "lobby",
                                        "start", "commands", "frame",  "hash",    "end"};
    return names[size_t(kind)];
}
} // namespace

std::string NameOf(const std::string& text)
{
    // The cut is made in bytes before the replacement, so a UTF-8 letter of two bytes becomes two
    // question marks. An empty name stays empty.
    std::string name = text.substr(0, NAME_MAX_BYTES);
    for (char& c : name)
        if (c < 32 || c >= 127) c = '?';
    return name;
}

NET_MESSAGE NetMessage(MESSAGE_KIND kind)
{
    NET_MESSAGE m;
    m.kind = kind;
    return m;
}

std::vector<uint8_t> EncodeMessage(const NET_MESSAGE& m)
{
    BYTE_WRITER body;
    switch (m.kind)
    {
    case MESSAGE_KIND::HELLO:
        PutText(body, m.program, false), PutText(body, m.name, true);
        break;
    case MESSAGE_KIND::REFUSE:
        body.U8(m.reason), PutText(body, m.program, false);
        break;
    case MESSAGE_KIND::WELCOME:
        body.U8(uint8_t(m.side));
        break;
    case MESSAGE_KIND::LOBBY:
        body.U8(uint8_t(m.lobby.size()));
        for (const LOBBY_ENTRY& entry : m.lobby)
            body.U8(uint8_t(entry.side)), PutText(body, entry.name, true);
        break;
    case MESSAGE_KIND::START:
        body.U32(m.seed);
        body.I32(m.sides), body.I32(m.unitLimit), body.I32(m.growth), body.I32(m.difficulty);
        body.U8(uint8_t(m.people));
        break;
    case MESSAGE_KIND::COMMANDS:
        PutCommands(body, m.commands);
        break;
    case MESSAGE_KIND::FRAME:
        body.U64(m.frame), body.U32(m.elapsedBits), PutCommands(body, m.commands);
        break;
    case MESSAGE_KIND::HASH:
        body.U64(m.frame), body.F64(m.gameTime), body.U64(m.hash);
        break;
    case MESSAGE_KIND::END:
        body.U8(m.reason), body.F64(m.gameTime), body.U64(m.frame);
        break;
    }
    BYTE_WRITER out;
    // The fields written here must add up to MESSAGE_HEADER_BYTES: 2 + 2 + 1 + 4 = 9. A body of
    // 300 bytes has its length sent as 44, 1, 0, 0.
    out.U8(MAGIC[0]), out.U8(MAGIC[1]);
    out.U16(NET_PROTOCOL);
    out.U8(uint8_t(m.kind));
    out.U32(uint32_t(body.bytes.size()));
    out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
    return out.bytes;
}

DECODED DecodeMessage(const uint8_t* data, size_t size, NET_MESSAGE& m, uint16_t& version, std::string& error)
{
    m = {};
    version = 0;
    // Four bytes are enough for the magic and the version, so a packet of another version is
    // recognised before anything is assumed about the rest of its header.
    if (size < 4 || data[0] != MAGIC[0] || data[1] != MAGIC[1])
    {
        error = "not a message of this game (" + std::to_string(size) + " bytes)";
        return DECODED::BAD;
    }
    version = uint16_t(data[2] | data[3] << 8);
    if (version != NET_PROTOCOL)
    {
        error = "a message of protocol version " + std::to_string(version) + ", this game speaks " +
                std::to_string(NET_PROTOCOL);
        return DECODED::OTHER_VERSION;
    }
    if (size < MESSAGE_HEADER_BYTES)
    {
        error = "a message cut short in its header (" + std::to_string(size) + " bytes)";
        return DECODED::BAD;
    }
    if (size > MESSAGE_MAX_BYTES)
    {
        error =
            "a message of " + std::to_string(size) + " bytes, more than " + std::to_string(MESSAGE_MAX_BYTES);
        return DECODED::BAD;
    }
    const uint8_t kind = data[4];
    const size_t limit = BodyLimit(kind);
    if (limit == 0)
    {
        error = "a message of unknown kind " + std::to_string(kind);
        return DECODED::BAD;
    }
    // Each byte is widened before its shift, so a top byte of 128 or more cannot run into the sign
    // bit of an int.
    const uint64_t length =
        uint64_t(data[5]) | uint64_t(data[6]) << 8 | uint64_t(data[7]) << 16 | uint64_t(data[8]) << 24;
    m.kind = MESSAGE_KIND(kind);
    // The subtraction cannot wrap, since shorter packets have been turned away above. A WELCOME
    // must be 10 bytes in all and state a length of 1.
    if (length != size - MESSAGE_HEADER_BYTES || length > limit)
    {
        error = std::string("a ") + KindName(m.kind) + " message whose length says " +
                std::to_string(length) + " bytes, where " + std::to_string(size - MESSAGE_HEADER_BYTES) +
                " came (at most " + std::to_string(limit) + ")";
        return DECODED::BAD;
    }
    const std::vector<uint8_t> bytes(data + MESSAGE_HEADER_BYTES, data + size);
    BYTE_READER in(bytes);
    if (!GetBody(in, m) || !in.ok || !in.AtEnd())
    {
        error = std::string("a damaged ") + KindName(m.kind) + " message";
        // GetBody may have filled some fields before it failed, so they are cleared and the caller
        // gets no half-read message.
        m = {};
        return DECODED::BAD;
    }
    return DECODED::GOOD;
}
