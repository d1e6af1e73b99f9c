// The generator writes every file the game reads, and writes the same bytes on every run.
#include "media_folder.h"

#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

std::vector<char> Bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(MediaGenerator, SecondRunWritesEveryFileTheGameReadsWithTheSameBytes)
{
    SCRATCH_FOLDER scratch;
    const std::string media = scratch.Path("Media");
    ASSERT_EQ(std::system(("\"" + std::string(VARDEK_MEDIAGEN) + "\" \"" + media + "\" > /dev/null").c_str()),
              0);

    const char* gameFiles[] = {
        "heightmaps/hm.jpg", "textures/g.jpg",  "textures/m.jpg",  "textures/s.jpg",  "meshes/tr.x",
        "meshes/st.x",       "meshes/h.x",      "meshes/b.x",      "meshes/t.x",      "units/1.x",
        "units/2.x",         "units/3.x",       "textures/ui.dds", "textures/1.dds",  "textures/2.dds",
        "textures/3.dds",    "textures/5.dds",  "textures/6.dds",  "textures/7.dds",  "textures/8.dds",
        "textures/sm.dds",   "textures/me.jpg", "textures/me.dds", "textures/mi.dds", "cursor/cs.dds",
        "avi/du.avi",        "music/i.mp3",     "music/1.mp3",     "music/2.mp3",     "sounds/alert.mp3"};
    for (const char* name : gameFiles)
        EXPECT_TRUE(std::filesystem::exists(media + "/" + name)) << name;

    size_t compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(media))
    {
        if (!entry.is_regular_file()) continue;
        std::filesystem::path relative = std::filesystem::relative(entry.path(), media);
        EXPECT_TRUE(Bytes(entry.path()) == Bytes(std::filesystem::path(VARDEK_MEDIA_DIR) / relative))
            << relative;
        ++compared;
    }
    EXPECT_GE(compared, std::size(gameFiles));
}

} // namespace
