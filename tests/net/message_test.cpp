// The network's messages: every kind goes through its bytes and back unchanged, and bytes that are not a
// whole message of ours (cut, padded, lying about their length, of an unknown kind or another version,
// with a count that claims more than follows, a text that cannot be shown) are refused with the reason.
#include "net/message.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{
// Fills object, type and tile whatever the kind, so a field lost on the way shows up in the
// comparison. The units are numbered from 10: 30 of them for side 1 are 10 to 39.
COMMAND Order(COMMAND_KIND kind, int32_t side, size_t units)
{
    COMMAND c;
    c.kind = kind;
    c.side = side;
    for (size_t i = 0; i < units; ++i)
        c.units.push_back({side, uint32_t(10 + i)});
    c.object = {3, 77}, c.type = 2, c.tile = {149, 0};
    return c;
}

// The order matters: the tests below take hello, welcome, start and the frame with commands by
// their places 0, 2, 4 and 6. Each message begins from a new NetMessage, so no field of the
// previous kind stays in it.
std::vector<NET_MESSAGE> EveryKind()
{
    std::vector<NET_MESSAGE> all;
    NET_MESSAGE m = NetMessage(MESSAGE_KIND::HELLO);
    m.program = "0.1.0", m.name = "Aiko";
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::REFUSE);
    m.reason = uint8_t(REFUSAL::FULL), m.program = "0.1.0";
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::WELCOME);
    m.side = 3;
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::LOBBY);
    // Side 2 is absent and side 3 has an empty name, so neither gaps nor empty texts may be lost.
    m.lobby = {{0, "host"}, {1, "Aiko"}, {3, ""}};
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::START);
    // The seed is above 2147483647 and would turn negative if it were read as a signed 32-bit
    // number.
    m.seed = 4000000000u, m.sides = 4, m.unitLimit = 100, m.growth = 3, m.difficulty = 2, m.people = 4;
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::COMMANDS);
    m.commands = {Order(COMMAND_KIND::MOVE, 1, 30), Order(COMMAND_KIND::TRAIN, 1, 0)};
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::FRAME);
    // A frame number of 2 to the 40th does not fit in 32 bits. The elapsed time travels as the
    // float's bits, so it comes back exactly.
    m.frame = 1ull << 40, m.elapsedBits = std::bit_cast<uint32_t>(0.016f);
    m.commands = {Order(COMMAND_KIND::ATTACK, 0, 2), Order(COMMAND_KIND::BUILD, 2, 0),
                  Order(COMMAND_KIND::HAND_OVER, 3, 0)};
    all.push_back(m);
    all.push_back(NetMessage(MESSAGE_KIND::FRAME)); // a frame in which nobody ordered anything
    m = NetMessage(MESSAGE_KIND::HASH);
    // A float would round this game time to 10, so it must travel as a double.
    m.frame = 625, m.gameTime = 10.000000149, m.hash = 0xfedcba9876543210ull;
    all.push_back(m);
    m = NetMessage(MESSAGE_KIND::END);
    m.reason = uint8_t(ENDING::HASH_DIFFERS), m.gameTime = 20.5, m.frame = 1250;
    all.push_back(m);
    return all;
}

// Drops the version that DecodeMessage reports; the cases see it through the error text instead.
DECODED Decode(const std::vector<uint8_t>& bytes, NET_MESSAGE& m, std::string& error)
{
    uint16_t version = 0;
    return DecodeMessage(bytes.data(), bytes.size(), m, version, error);
}

// Overwrites the length field, bytes 5 to 8 of the header, lowest byte first: 1000 becomes e8 03
// 00 00. It counts the body only, and bytes must already hold a whole header.
void SetLength(std::vector<uint8_t>& bytes, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        bytes[5 + size_t(i)] = uint8_t(length >> (8 * i));
}
} // namespace

TEST(Message, EveryKindReadsBackAsItWasWritten)
{
    for (const NET_MESSAGE& m : EveryKind())
    {
        NET_MESSAGE read;
        std::string error;
        // Asserted, because after a failed decoding there is nothing worth comparing.
        ASSERT_EQ(Decode(EncodeMessage(m), read, error), DECODED::GOOD) << error;
        EXPECT_EQ(read, m) << int(m.kind);
    }
}

TEST(Message, BadBytesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> hello = EncodeMessage(EveryKind()[0]);
    const std::vector<uint8_t> frame = EncodeMessage(EveryKind()[6]);
    // These helpers take the bytes by value, so hello and frame stay intact for the other cases.
    auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value)
    {
        bytes[at] = value;
        return bytes;
    };
    auto lying = [](std::vector<uint8_t> bytes, uint32_t length)
    {
        SetLength(bytes, length);
        return bytes;
    };
    auto cut = [](std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize(size);
        return bytes;
    };
    // Corrects the length as well, 12 to 13 for hello, so that the length check passes and the
    // spare byte has to be noticed when the body is read.
    auto padded = [](std::vector<uint8_t> bytes)
    {
        bytes.push_back(0);
        SetLength(bytes, uint32_t(bytes.size() - MESSAGE_HEADER_BYTES));
        return bytes;
    };
    // One byte over the limit, under a good start, version and kind. The length field stays 0, yet
    // the expected reason is the size, so the size has to be judged before the length.
    std::vector<uint8_t> huge(MESSAGE_MAX_BYTES + 1, 0);
    huge[0] = 'V', huge[1] = 'N', huge[2] = NET_PROTOCOL, huge[4] = uint8_t(MESSAGE_KIND::FRAME);
    // A frame whose command count claims more commands than its bytes hold.
    std::vector<uint8_t> manyCommands = frame;
    // In a frame's body the number takes bytes 0 to 7, the elapsed time 8 to 11 and the count 12
    // and 13, lowest byte first; the first command's kind follows at 14. Here a count of 3 becomes
    // 255.
    manyCommands[MESSAGE_HEADER_BYTES + 12] = 0xff;
    // A frame with a command of an unknown kind; one whose elapsed time is not a number.
    std::vector<uint8_t> badCommand = with(frame, MESSAGE_HEADER_BYTES + 14, COMMAND_KINDS);
    std::vector<uint8_t> nanTime = frame;
    for (int i = 0; i < 4; ++i)
        nanTime[MESSAGE_HEADER_BYTES + 8 + size_t(i)] = uint8_t(std::bit_cast<uint32_t>(NAN) >> (8 * i));

    // The exact texts also pin the order of the checks. Five bytes of garbage are shorter than the
    // 9-byte header but are refused as foreign, while 6 bytes of a real hello count as cut short.
    // A length of 4294967295 would wrap to 8 if the header were added in 32 bits. The body cut by
    // one byte gets a matching length of 110, so only reading the body can find the damage. Sides
    // count from 0, which makes 4 the first one refused.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        DECODED decoded;
        const char* error;
    } cases[] = {
        {"nothing", {}, DECODED::BAD, "not a message of this game (0 bytes)"},
        {"garbage", {'G', 'E', 'T', ' ', '/'}, DECODED::BAD, "not a message of this game (5 bytes)"},
        {"another version", with(hello, 2, NET_PROTOCOL + 1), DECODED::OTHER_VERSION,
         "a message of protocol version 2, this game speaks 1"},
        {"cut in the header", cut(hello, 6), DECODED::BAD, "a message cut short in its header (6 bytes)"},
        {"unknown kind", with(hello, 4, 0), DECODED::BAD, "a message of unknown kind 0"},
        {"unknown kind after the last", with(hello, 4, 10), DECODED::BAD, "a message of unknown kind 10"},
        {"too long a message", huge, DECODED::BAD, "a message of 65537 bytes, more than 65536"},
        {"length says more than came", lying(hello, 1000), DECODED::BAD,
         "a hello message whose length says 1000 bytes, where 12 came (at most 91)"},
        {"length says less than came", lying(frame, 3), DECODED::BAD,
         "a frame message whose length says 3 bytes, where 111 came (at most 65527)"},
        {"length far past any bound", lying(hello, 0xffffffffu), DECODED::BAD,
         "a hello message whose length says 4294967295 bytes, where 12 came (at most 91)"},
        {"cut in the body",
         lying(cut(frame, frame.size() - 1), uint32_t(frame.size() - 1 - MESSAGE_HEADER_BYTES)), DECODED::BAD,
         "a damaged frame message"},
        {"a byte after the body", padded(hello), DECODED::BAD, "a damaged hello message"},
        {"a count past the end", manyCommands, DECODED::BAD, "a damaged frame message"},
        {"an unknown command", badCommand, DECODED::BAD, "a damaged frame message"},
        {"elapsed time not a number", nanTime, DECODED::BAD, "a damaged frame message"},
        {"a name that cannot be shown", with(hello, hello.size() - 1, 0x07), DECODED::BAD,
         "a damaged hello message"},
        {"a side past the fourth", with(EncodeMessage(EveryKind()[2]), MESSAGE_HEADER_BYTES, 4), DECODED::BAD,
         "a damaged welcome message"},
        {"more people than sides", with(EncodeMessage(EveryKind()[4]), MESSAGE_HEADER_BYTES + 20, 5),
         DECODED::BAD, "a damaged start message"},
    };
    // Expectations rather than assertions, so one wrong case does not hide those after it.
    for (const auto& c : cases)
    {
        NET_MESSAGE m;
        std::string error;
        EXPECT_EQ(Decode(c.bytes, m, error), c.decoded) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(Message, ANameGoesOutPrintableAndShort)
{
    EXPECT_EQ(NameOf("Aiko"), "Aiko");
    // Replacement goes byte by byte: the four bytes outside ASCII give four question marks, the
    // tab gives one, and the space stays.
    EXPECT_EQ(NameOf("\x8D\xB2\x93\xA1 Ken\t"), "???? Ken?");
    EXPECT_EQ(NameOf(std::string(40, 'k')), std::string(NAME_MAX_BYTES, 'k'));
}
