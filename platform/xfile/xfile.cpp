#include "platform/xfile/xfile.h"

#include "platform/xfile/mszip.h"
#include "platform/xfile/records.h"

#include <cstring>
#include <new>

namespace
{

// Where a record came from, for error lines: "line 12" or "byte 345".
struct X_PLACE
{
    bool binary = false;
    bool compressed = false;

    std::string Describe(uint32_t where) const
    {
        if (!binary) return "line " + std::to_string(where) + (compressed ? " of the decompressed text" : "");
        return "byte " + std::to_string(where) + (compressed ? " of the decompressed data" : "");
    }
};

// The 16-byte header: "xof ", version "0302" or "0303", format, float size.
bool ReadHeader(std::span<const uint8_t> bytes, bool& binary, bool& compressed, bool& doubles,
                std::string& error)
{
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0)
    {
        error = "not an x file (no 'xof ' header)";
        return false;
    }
    const std::string_view header(reinterpret_cast<const char*>(bytes.data()), 16);
    const std::string_view version = header.substr(4, 4), format = header.substr(8, 4),
                           floats = header.substr(12, 4);
    if (version != "0302" && version != "0303")
    {
        error = "unsupported x file version '" + PrintableText(version) + "'";
        return false;
    }
    if (format == "txt " || format == "tzip")
        binary = false;
    else if (format == "bin " || format == "bzip")
        binary = true;
    else
    {
        error = "unknown x file format '" + PrintableText(format) + "'";
        return false;
    }
    compressed = format == "tzip" || format == "bzip";
    if (floats != "0032" && floats != "0064")
    {
        error = "unsupported float size '" + PrintableText(floats) + "'";
        return false;
    }
    doubles = floats == "0064";
    return true;
}

void SearchFrames(const std::vector<X_FRAME>& frames, const std::string& name, const X_FRAME*& found)
{
    for (const X_FRAME& frame : frames)
    {
        if (found) return;
        if (frame.name == name)
            found = &frame;
        else
            SearchFrames(frame.children, name, found);
    }
}

} // namespace

X_READ_RESULT ParseXFile(std::span<const uint8_t> bytes)
{
    X_READ_RESULT result;
    bool binary = false, compressed = false, doubles = false;
    if (!ReadHeader(bytes, binary, compressed, doubles, result.error)) return result;
    X_PLACE place{binary, compressed};
    try
    {
        std::vector<uint8_t> inflated;
        std::string_view body(reinterpret_cast<const char*>(bytes.data()) + 16, bytes.size() - 16);
        if (compressed)
        {
            if (!InflateMsZip(bytes.subspan(16), X_MAX_BODY_BYTES, inflated, result.error)) return result;
            body = std::string_view(reinterpret_cast<const char*>(inflated.data()), inflated.size());
        }
        else if (body.size() > X_MAX_BODY_BYTES)
        {
            result.error = "file larger than " + std::to_string(X_MAX_BODY_BYTES >> 20) + " MB";
            return result;
        }
        X_TOKENIZER tokens(body, binary, doubles);
        const std::vector<X_OBJECT> objects = ReadXObjects(tokens, IsXRecordType);
        // References may copy the file's texts twice over: more than any real model needs, and still
        // in proportion to the file.
        result.file = BuildXFile(objects, 2 * body.size());
    }
    catch (const X_ERROR& error)
    {
        result.file = {};
        result.error = place.Describe(error.where) + ": " + error.message;
    }
    catch (const std::bad_alloc&)
    {
        result.file = {};
        result.error = "out of memory";
    }
    return result;
}

X_READ_RESULT LoadXFile(const std::string& path)
{
    X_READ_RESULT result;
    std::vector<uint8_t> bytes;
    try
    {
        if (!ReadDataFile(path, X_MAX_BODY_BYTES + 16, bytes, result.error)) return result;
    }
    catch (const std::bad_alloc&)
    {
        result.error = PrintableText(path) + ": out of memory";
        return result;
    }
    result = ParseXFile(bytes);
    if (!result.Ok()) result.error = PrintableText(path) + ": " + result.error;
    return result;
}

const X_FRAME* FindXFrame(const X_FILE& file, const std::string& name)
{
    const X_FRAME* found = nullptr;
    SearchFrames(file.frames, name, found);
    return found;
}
