#include "platform/file_output.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
std::string Text(const std::string& path)
{
    const std::vector<uint8_t> bytes = SCRATCH_FOLDER::Read(path);
    return {bytes.begin(), bytes.end()};
}

TEST(WriteWholeFile, ReplacesTheFileOrLeavesItAsItWas)
{
    SCRATCH_FOLDER scratch;
    const std::string path = scratch.Path("map.json");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, "first, longer text", 18, error)) << error;
    ASSERT_TRUE(WriteWholeFile(path, "second", 6, error)) << error;
    EXPECT_EQ(Text(path), "second");

    const struct
    {
        std::string path;
        const char* reason;
    } failures[] = {{scratch.Path("missing/map.json"), "No such file or directory"},
                    {scratch.Path("folder"), "Is a directory"}};
    fs::create_directory(scratch.Path("folder"));
    for (const auto& failure : failures)
    {
        EXPECT_FALSE(WriteWholeFile(failure.path, "x", 1, error));
        EXPECT_EQ(error, "cannot write " + failure.path + ": " + failure.reason);
    }
    EXPECT_TRUE(fs::is_directory(scratch.Path("folder")));
    EXPECT_EQ(Text(path), "second");
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path("")))
        files += entry.path().filename() != "folder";
    EXPECT_EQ(files, 1u) << "a scratch file was left beside map.json";
}
} // namespace
