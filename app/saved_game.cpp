/*
 * Packs a match's replay bytes and the interface's state into one buffer, compresses it to disk
 * and reads it back. WriteSavedGame and ReadSavedGame mirror each other field by field: the fields
 * carry no tags, so a change of order or width in one needs the same change in the other and a new
 * SAVE_FORMAT. The reader takes the replay first, then the interface record.
 */
#include "app/saved_game.h"

#include "app/byte_reader.h"

#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Appends the low count bytes of v, lowest first, whatever the machine's own byte order: 0x1234
// with count 2 gives 34 12.
void Little(std::vector<uint8_t>& out, uint64_t v, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Float(std::vector<uint8_t>& out, float v)
{
    // The bit pattern is stored, so the value comes back exactly.
    Little(out, std::bit_cast<uint32_t>(v), 4);
}
void Id(std::vector<uint8_t>& out, OBJECT_ID id)
{
    Little(out, uint32_t(id.side), 4), Little(out, id.serial, 4);
}

std::string Reason(int code)
{
    // A failed write can leave errno at 0, when the fault lies in the compression and not in a
    // system call; it is then reported as a general input/output error.
    return std::strerror(code ? code : EIO);
}
} // namespace

bool WriteSavedGame(const std::string& path, const std::vector<uint8_t>& replayBytes, const SAVED_VIEW& view,
                    std::string& error)
{
    std::vector<uint8_t> out(SAVE_MAGIC, SAVE_MAGIC + sizeof SAVE_MAGIC);
    Little(out, SAVE_FORMAT, 4);
    Little(out, replayBytes.size(), 4);
    out.insert(out.end(), replayBytes.begin(), replayBytes.end());
    Float(out, view.yaw), Float(out, view.pitch), Float(out, view.distance), Float(out, view.fov);
    Float(out, view.target.x), Float(out, view.target.y), Float(out, view.target.z);
    Little(out, view.selected.size(), 2);
    for (OBJECT_ID id : view.selected)
        Id(out, id);
    Little(out, view.groups.size(), 2);
    for (const auto& [id, group] : view.groups)
        Id(out, id), Little(out, uint32_t(group), 4);
    // The pending orders as a replay frame would hold them, read back with the replay's own reader.
    Little(out, view.pending.size(), 2);
    for (const COMMAND& c : view.pending)
    {
        out.push_back(uint8_t(c.kind));
        Little(out, uint32_t(c.side), 4);
        Little(out, c.units.size(), 2);
        for (OBJECT_ID id : c.units)
            Id(out, id);
        Id(out, c.object);
        Little(out, uint32_t(c.type), 4), Little(out, uint32_t(c.tile.x), 4),
            Little(out, uint32_t(c.tile.y), 4);
    }
    Little(out, uint32_t(view.musicSelect), 4);
    Float(out, view.musicVolume[0]), Float(out, view.musicVolume[1]);

    std::error_code folderError;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, folderError);
    const std::string part = path + ".part";
    // Cleared so that a code left by an earlier call is not given as this write's reason. It is
    // copied before gzclose and the cleanup can change it.
    errno = 0;
    gzFile file = gzopen(part.c_str(), "wb6");
    bool written = file && gzwrite(file, out.data(), unsigned(out.size())) == int(out.size());
    const int code = errno;
    // gzclose writes out what is still buffered, so its result counts as much as gzwrite's. It
    // stands first in the condition so that the file is closed even after a failed write.
    if (file) written = gzclose(file) == Z_OK && written;
    std::error_code renameError;
    if (written) std::filesystem::rename(part, path, renameError);
    if (!written || renameError)
    {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        error = "cannot write " + path + ": " +
                Reason(renameError   ? renameError.value()
                       : folderError ? folderError.value()
                                     : code);
        return false;
    }
    return true;
}

bool ReadSavedGame(const std::string& path, SAVED_GAME& saved, std::string& error)
{
    saved = {};
    std::vector<uint8_t> bytes;
    if (!ReadCompressed(path, bytes, error)) return false;
    // The fixed head takes 16 bytes: 8 of magic, 4 of format and 4 of replay length. Testing the
    // size first keeps memcmp inside the buffer.
    if (bytes.size() < 16 || std::memcmp(bytes.data(), SAVE_MAGIC, sizeof SAVE_MAGIC) != 0)
    {
        error = path + ": not a saved game";
        return false;
    }
    BYTE_READER in(bytes, 8);
    const uint32_t format = uint32_t(in.Little(4));
    if (format != SAVE_FORMAT)
    {
        error = path + ": saved game format version " + std::to_string(format) + ", this program reads " +
                std::to_string(SAVE_FORMAT);
        return false;
    }
    const size_t length = in.Count(in.Little(4), 1);
    if (!in.ok)
    {
        error = path + ": cut short inside its match";
        return false;
    }
    saved.replayBytes.assign(bytes.begin() + std::ptrdiff_t(in.at),
                             bytes.begin() + std::ptrdiff_t(in.at + length));
    in.at += length;
    if (!ParseReplay(saved.replayBytes, path, saved.replay, error)) return false;

    SAVED_VIEW& v = saved.view;
    v.yaw = in.Float(), v.pitch = in.Float(), v.distance = in.Float(), v.fov = in.Float();
    v.target.x = in.Float(), v.target.y = in.Float(), v.target.z = in.Float();
    v.selected.resize(in.Count(in.Little(2), 8));
    for (OBJECT_ID& id : v.selected)
        id = in.Id();
    v.groups.resize(in.Count(in.Little(2), 12));
    for (auto& [id, group] : v.groups)
        id = in.Id(), group = in.I32();
    v.pending.resize(in.Count(in.Little(2), 31));
    for (COMMAND& c : v.pending)
    {
        const uint64_t kind = in.Little(1);
        // An unknown kind marks the record as bad, but the loop runs on; the failure is reported
        // once, after the last field.
        in.ok = in.ok && kind < uint64_t(COMMAND_KINDS);
        c.kind = COMMAND_KIND(kind);
        c.side = in.I32();
        c.units.resize(in.Count(in.Little(2), 8));
        for (OBJECT_ID& id : c.units)
            id = in.Id();
        c.object = in.Id();
        c.type = in.I32(), c.tile.x = in.I32(), c.tile.y = in.I32();
    }
    v.musicSelect = in.I32();
    v.musicVolume[0] = in.Float(), v.musicVolume[1] = in.Float();
    // Bytes left over are refused as well as missing ones. By this point saved is partly filled,
    // so callers may use it only when the result is true.
    if (!in.ok || in.at != bytes.size())
    {
        error = path + ": damaged interface record";
        return false;
    }
    return true;
}

std::string LastSavePath()
{
    const std::string replays = ReplayFolder();
    if (replays.empty()) return {};
    // The saves folder stands beside the replay folder: /x/vardek/replays would give
    // /x/vardek/saves/last.save.
    return std::filesystem::path(replays).parent_path().string() + "/saves/last.save";
}
