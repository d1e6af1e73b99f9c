// Every reader of the game's data files, handed something that is not a data file where one should be: a
// folder, a FIFO with no writer, a device that reads without end, a symbolic link loop, a file the
// process may not read, and a file larger than the reader's cap. Each must give the answer of a missing
// file, at once, with no exception, no hang and no read of the contents: the reason given is the kind of
// file, or its size, never what reading it found.
#include "platform/audio/audio_track.h"
#include "platform/file_input.h"
#include "platform/image/image_files.h"
#include "platform/model/mesh_loader.h"
#include "platform/video/avi_file.h"
#include "platform/xfile/objects.h"
#include "platform/xfile/xfile.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct READER
{
    const char* name;
    size_t cap; // bytes it reads at most; 0 when it streams the file and has no cap
    // The reader's error text; "" when it accepted the file (which no case here should let it do). Readers
    // that give no text answer "refused".
    std::function<std::string(const std::string&)> read;
};

const READER READERS[] = {
    {"picture", MAX_PICTURE_FILE_BYTES,
     [](const std::string& path)
     {
         IMAGE image;
         std::string error;
         return ReadImageFile(path, image, error) ? "" : error;
     }},
    {"x file", X_MAX_BODY_BYTES + 16, [](const std::string& path) { return LoadXFile(path).error; }},
    {"mesh", X_MAX_BODY_BYTES + 16,
     [](const std::string& path)
     {
         std::unique_ptr<TRIMESH> mesh;
         std::vector<MODEL_MATERIAL> materials;
         std::string error;
         return LoadMeshFromX(path, MESH_MANAGED, nullptr, mesh, materials, &error) == RESULT_OK ? "" : error;
     }},
    {"video", 0, [](const std::string& path) { return AVI_FILE::Open(path) ? "" : "refused"; }},
    {"music", 0, [](const std::string& path) { return AUDIO_TRACK().Open(path) ? "" : "refused"; }},
};

struct PLACE
{
    const char* name;
    // Makes what stands at path for a reader with the given cap; false when this place cannot be made here.
    std::function<bool(const std::string& path, size_t cap)> make;
    const char* reason; // in the error text of the readers that give one
};

const PLACE PLACES[] = {
    {"folder", [](const std::string& path, size_t) { return fs::create_directory(path); }, "a folder"},
    {"FIFO", [](const std::string& path, size_t) { return mkfifo(path.c_str(), 0600) == 0; },
     "not a regular file"},
    {"device", [](const std::string& path, size_t) { return symlink("/dev/zero", path.c_str()) == 0; },
     "not a regular file"},
    {"symbolic link loop",
     [](const std::string& path, size_t)
     { return symlink(fs::path(path).filename().c_str(), path.c_str()) == 0; },
     "Too many levels"},
    // Root reads any file whatever its mode, so the case says nothing there.
    {"unreadable file",
     [](const std::string& path, size_t)
     {
         std::ofstream(path) << "xof 0303txt 0032";
         return geteuid() != 0 && chmod(path.c_str(), 0) == 0;
     },
     "Permission denied"},
    // Sparse: its size is past the cap, yet it costs no disk and no time to make.
    {"file past the cap",
     [](const std::string& path, size_t cap)
     { return cap && std::ofstream(path).good() && truncate(path.c_str(), off_t(cap) + 1) == 0; },
     "larger than"},
};

TEST(DataFiles, WhatIsNoDataFileIsRefusedAtOnceLikeAMissingFile)
{
    // A reader that blocks on the FIFO would hang the test run: this ends it instead, as a failure.
    alarm(60);
    for (const READER& reader : READERS)
        for (const PLACE& place : PLACES)
        {
            SCRATCH_FOLDER scratch;
            const std::string path = scratch.Path("data");
            if (!place.make(path, reader.cap)) continue;
            const std::string label = std::string(reader.name) + " × " + place.name;
            std::string error;
            EXPECT_NO_THROW(error = reader.read(path)) << label;
            EXPECT_FALSE(error.empty()) << label << ": accepted";
            if (error != "refused")
            {
                EXPECT_NE(error.find(PrintableText(path)), std::string::npos) << label << ": " << error;
                EXPECT_NE(error.find(place.reason), std::string::npos) << label << ": " << error;
            }
        }
    alarm(0);
}

TEST(DataFiles, ANameInsideAFolderCannotLeaveIt)
{
    const struct
    {
        const char* name;
        bool inside;
    } cases[] = {
        {"wood.dds", true},
        {"sub/wood.dds", true},
        {"sub\\wood.dds", true},
        {"..wood.dds", true},
        {"wood..dds", true},
        {"", false},
        {"/dev/zero", false},
        {"\\\\server\\share\\wood.dds", false},
        {"..", false},
        {"../units/skin.dds", false},
        {"../../../../../../dev/zero", false},
        {"sub/../../wood.dds", false},
        {"sub/..", false},
        {"sub\\..\\..\\wood.dds", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNameInsideFolder(c.name), c.inside) << c.name;
}
} // namespace
