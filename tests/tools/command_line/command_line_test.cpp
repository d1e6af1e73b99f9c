#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
struct RUN
{
    int exitCode = -1;
    std::string out, err; // what the tool printed on stdout and on stderr
};

// Runs a tool from build/bin with the given arguments inside folder.
RUN RunTool(const std::string& tool, const std::string& arguments, const std::string& folder)
{
    SCRATCH_FOLDER capture;
    const std::string command = "cd '" + folder + "' && '" VARDEK_BIN_DIR "/" + tool + "' " + arguments +
                                " >'" + capture.Path("out") + "' 2>'" + capture.Path("err") + "'";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = SCRATCH_FOLDER::Read(capture.Path("out"));
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(capture.Path("err"));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {out.begin(), out.end()}, {err.begin(), err.end()}};
}

// Nothing but the empty "trace.txt" that the game code in vardek-map opens as every program of it starts.
bool HoldsNoOutput(const std::string& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "trace.txt" || fs::file_size(entry.path()) != 0) return false;
    return true;
}

TEST(ToolCommandLines, HelpGoesToStdoutAndBadArgumentsToStderrWithExitCodeTwo)
{
    const struct
    {
        const char* tool;
        const char* arguments;
        int exitCode; // 0: usage on stdout; 2: usage on stderr
    } cases[] = {
        {"vardek-map", "--help", 0},
        {"vardek-map", "--seed 3 --out x --help", 0},
        {"vardek-map", "", 2},
        {"vardek-map", "--seed 3", 2},
        {"vardek-map", "--out x", 2},
        {"vardek-map", "--seed --out x", 2},
        {"vardek-map", "--seed -1 --out x", 2},
        {"vardek-map", "--seed 3x --out x", 2},
        {"vardek-map", "--seed 3 --seed 4 --out x", 2},
        {"vardek-map", "--seed 3 --out x --colour", 2},
        {"vardek-map", "--seed 3 --out x --media", 2},
        {"vardek-map", "--seed 3 --out x --media a --media b", 2},
        {"vardek-map", "--out", 2},
        {"model-info", "--help", 0},
        {"model-info", "", 2},
        {"model-info", "-v", 2},
        {"model-info", "a.x b.x", 2},
        {"vardek-mediagen", "--help", 0},
        {"vardek-mediagen", "", 2},
        {"vardek-mediagen", "--out x", 2},
        {"vardek-mediagen", "-x", 2},
        {"vardek-mediagen", "a b", 2},
        {"vardek", "--help", 0},
        {"vardek", "--seed 7 --sides 2 --match --help", 0},
        {"vardek", "--seed", 2},
        {"vardek", "--seed x", 2},
        {"vardek", "--seed 4294967296", 2},
        {"vardek", "--sides 5", 2},
        {"vardek", "--unit-limit 35", 2},
        {"vardek", "--unit-limit 110", 2},
        {"vardek", "--growth -1", 2},
        {"vardek", "--match --match", 2},
        {"vardek", "map", 2},
        {"vardek", "--replay", 2},
        {"vardek", "--replay x --seed 3", 2},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER folder;
        const RUN run = RunTool(c.tool, c.arguments, folder.Path(""));
        const std::string label = std::string(c.tool) + " " + c.arguments;
        EXPECT_EQ(run.exitCode, c.exitCode) << label;
        const std::string usage = std::string("usage: ") + c.tool + " ";
        EXPECT_EQ((c.exitCode == 0 ? run.out : run.err).rfind(usage, 0), 0u) << label;
        EXPECT_EQ(c.exitCode == 0 ? run.err : run.out, "") << label;
        EXPECT_TRUE(HoldsNoOutput(folder.Path(""))) << label << ": wrote files";
    }
}

// Links every file of the generated Media into a copy, so that one case can take a file away or spoil it.
void LinkMediaCopy(const fs::path& copy)
{
    const fs::path media = fs::path(VARDEK_BIN_DIR) / "Media";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(media))
    {
        const fs::path target = copy / fs::relative(entry.path(), media);
        if (entry.is_directory())
            fs::create_directories(target);
        else
            fs::create_symlink(entry.path(), target);
    }
}

TEST(ToolCommandLines, MapToolNamesEachFileItCannotReadOrWrite)
{
    const struct
    {
        const char* arguments;
        int exitCode;
        const char* message; // in stderr; {} stands for the folder the tool runs in
        void (*prepare)(const fs::path& folder);
    } cases[] = {
        {"--media nowhere", 1, "vardek-map: no Media folder at {}/nowhere\n", [](const fs::path&) {}},
        {"--media Other", 1, "vardek-map: {}/Other: the game reads its files from a folder named Media\n",
         [](const fs::path& f) { fs::create_directories(f / "Other"); }},
        {"--media bare/Media/", 1,
         "vardek-map: cannot read {}/bare/Media/heightmaps/hm.jpg: No such file or directory\n",
         [](const fs::path& f) { fs::create_directories(f / "bare/Media"); }},
        {"--media copy/Media", 0,
         "vardek-map: cannot load {}/copy/Media/textures/g.jpg: No such file or directory\n",
         [](const fs::path& f)
         {
             LinkMediaCopy(f / "copy/Media");
             fs::remove(f / "copy/Media/textures/g.jpg");
         }},
        {"--media copy/Media", 0, "vardek-map: cannot compile {}/copy/Media/shaders/ter.ps: ",
         [](const fs::path& f)
         {
             LinkMediaCopy(f / "copy/Media");
             fs::remove(f / "copy/Media/shaders/ter.ps");
             std::ofstream(f / "copy/Media/shaders/ter.ps") << "float4 Main( : COLOR {";
         }},
        {"", 1, "vardek-map: cannot write {}/out/map.json: Is a directory\n",
         [](const fs::path& f) { fs::create_directories(f / "out/map.json"); }},
        {"", 1, "vardek-map: cannot make the folder {}/out: Not a directory\n",
         [](const fs::path& f) { std::ofstream(f / "out") << "a file"; }},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER scratch;
        const fs::path folder = fs::path(scratch.Path("x")).parent_path();
        c.prepare(folder);
        const RUN run =
            RunTool("vardek-map", std::string("--seed 5 --out out ") + c.arguments, folder.string());
        std::string message = c.message;
        message.replace(message.find("{}"), 2, folder.string());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << message << "\nin:\n" << run.err;
        // A file is written whole or not at all: no scratch file is left beside the outputs.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        if (c.exitCode != 0) continue;
        for (const char* file : {"map.json", "alpha.png", "light.png"})
            EXPECT_TRUE(fs::exists(folder / "out" / file)) << c.arguments << ": " << file;
    }
}

TEST(ToolCommandLines, MediaGeneratorNamesTheFolderItCannotMake)
{
    SCRATCH_FOLDER scratch;
    std::ofstream(scratch.Path("Media")) << "a file";
    const RUN run = RunTool("vardek-mediagen", "Media", scratch.Path(""));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vardek-mediagen: cannot make the folder Media/heightmaps: Not a directory\n");
}
} // namespace
