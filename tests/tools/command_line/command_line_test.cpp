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
std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = SCRATCH_FOLDER::Read(path.string());
    return {bytes.begin(), bytes.end()};
}

struct RUN
{
    int exitCode = -1;
    std::string out, err; // what the tool printed on stdout and on stderr
};

// Runs a tool from build/bin with the given arguments inside folder, after the shell commands in before;
// stdout goes to outTo when one is given (then out is empty).
RUN RunTool(const std::string& tool, const std::string& arguments, const std::string& folder,
            const std::string& before = "", const std::string& outTo = "")
{
    SCRATCH_FOLDER capture;
    const std::string command = "cd '" + folder + "' && " + before + " '" VARDEK_BIN_DIR "/" + tool + "' " +
                                arguments + " >'" + (outTo.empty() ? capture.Path("out") : outTo) + "' 2>'" +
                                capture.Path("err") + "'";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = SCRATCH_FOLDER::Read(capture.Path("out"));
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(capture.Path("err"));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {out.begin(), out.end()}, {err.begin(), err.end()}};
}

TEST(ToolCommandLines, HelpGoesToStdoutAndBadArgumentsToStderrWithExitCodeTwo)
{
    const struct
    {
        const char* tool;
        const char* arguments;
        const char* fault; // nullptr: --help, usage on stdout, exit 0; else stderr's first line, exit 2
    } cases[] = {
        {"vardek-map", "--help", nullptr},
        {"vardek-map", "--seed 3 --out x --help", nullptr},
        {"vardek-map", "", "no '--seed' given"},
        {"vardek-map", "--seed 3", "no '--out' given"},
        {"vardek-map", "--out x", "no '--seed' given"},
        {"vardek-map", "--seed --out x", "bad value '--out' for '--seed'"},
        {"vardek-map", "--seed -1 --out x", "bad value '-1' for '--seed'"},
        {"vardek-map", "--seed 3x --out x", "bad value '3x' for '--seed'"},
        {"vardek-map", "--seed 3 --seed 4 --out x", "'--seed' is given twice"},
        {"vardek-map", "--seed 3 --out x --colour", "unknown argument '--colour'"},
        {"vardek-map", "--seed 3 --out x --media", "'--media' needs a value"},
        {"vardek-map", "--seed 3 --out x --media a --media b", "'--media' is given twice"},
        {"vardek-map", "--out", "'--out' needs a value"},
        {"vardek-map", "--seed 3 --out x \"$(printf '%s\\033[31m' --)\"", "unknown argument '--\\x1b[31m'"},
        {"model-info", "--help", nullptr},
        {"model-info", "", "no file named"},
        {"model-info", "-v", "unknown option '-v'"},
        {"model-info", "a.x b.x", "one file at a time, and 'b.x' is a second"},
        {"vardek-mediagen", "--help", nullptr},
        {"vardek-mediagen", "", "no folder named"},
        {"vardek-mediagen", "--out x", "one folder at a time, and 'x' is a second"},
        {"vardek-mediagen", "-x", "unknown option '-x'"},
        {"vardek-mediagen", "a b", "one folder at a time, and 'b' is a second"},
        {"vardek", "--help", nullptr},
        {"vardek", "--seed 7 --sides 2 --match --help", nullptr},
        {"vardek", "--seed", "'--seed' needs a value"},
        {"vardek", "--seed x", "bad value 'x' for '--seed'"},
        {"vardek", "--seed 4294967296", "bad value '4294967296' for '--seed'"},
        {"vardek", "--sides 5", "bad value '5' for '--sides'"},
        {"vardek", "--unit-limit 35", "bad value '35' for '--unit-limit'"},
        {"vardek", "--unit-limit 110", "bad value '110' for '--unit-limit'"},
        {"vardek", "--growth -1", "bad value '-1' for '--growth'"},
        {"vardek", "--match --match", "'--match' is given twice"},
        {"vardek", "map", "unknown argument 'map'"},
        {"vardek", "--replay", "'--replay' needs a value"},
        {"vardek", "--replay x --seed 3", "'--replay' takes no other option"},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER folder;
        const RUN run = RunTool(c.tool, c.arguments, folder.Path(""));
        const std::string label = std::string(c.tool) + " " + c.arguments;
        EXPECT_EQ(run.exitCode, c.fault ? 2 : 0) << label;
        const std::string usage = std::string("usage: ") + c.tool + " ";
        // The argument at fault is named first, then the usage follows.
        const std::string first = c.fault ? std::string(c.tool) + ": " + c.fault + "\n" : "";
        EXPECT_EQ((c.fault ? run.err : run.out).rfind(first + usage, 0), 0u) << label << "\n" << run.err;
        EXPECT_EQ(c.fault ? run.out : run.err, "") << label;
        EXPECT_TRUE(fs::is_empty(folder.Path(""))) << label << ": wrote files";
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
        const char* before = ""; // shell commands run before the tool
    } cases[] = {
        {"--media nowhere", 1, "vardek-map: no Media folder at {}/nowhere\n", [](const fs::path&) {}},
        {"--media Other", 1, "vardek-map: {}/Other: the game reads its files from a folder named Media\n",
         [](const fs::path& f) { fs::create_directories(f / "Other"); }},
        {"--media bare/Media/", 1,
         "vardek-map: cannot read {}/bare/Media/heightmaps/hm.jpg: cannot open (No such file or directory)\n",
         [](const fs::path& f) { fs::create_directories(f / "bare/Media"); }},
        {"--media copy/Media", 0,
         "vardek-map: cannot load {}/copy/Media/textures/g.jpg: cannot open (No such file or directory)\n",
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
        {"", 1, "vardek-map: cannot make the folder {}/out: Too many levels of symbolic links\n",
         [](const fs::path& f) { fs::create_symlink("out", f / "out"); }},
        {"--media loop/Media", 1, "vardek-map: no Media folder at {}/loop/Media\n",
         [](const fs::path& f)
         {
             fs::create_directories(f / "loop");
             fs::create_symlink("Media", f / "loop/Media");
         }},
        // The last of the three files cannot be written: the old map stays whole, with no new file beside it.
        {"", 1, "vardek-map: cannot write {}/out/light.png: Is a directory\n",
         [](const fs::path& f)
         {
             fs::create_directories(f / "out/light.png");
             std::ofstream(f / "out/map.json") << "old";
         }},
        // A file size limit stands in for a full disk.
        {"", 1, "vardek-map: cannot write {}/out/map.json: File too large\n",
         [](const fs::path& f) { fs::create_directories(f / "out"); }, "trap '' XFSZ; ulimit -f 64;"},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER scratch;
        const fs::path folder = fs::path(scratch.Path("x")).parent_path();
        c.prepare(folder);
        const RUN run = RunTool("vardek-map", std::string("--seed 5 --out out ") + c.arguments,
                                folder.string(), c.before);
        std::string message = c.message;
        message.replace(message.find("{}"), 2, folder.string());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << message << "\nin:\n" << run.err;
        // A file is written whole or not at all: no scratch file is left beside the outputs.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            EXPECT_TRUE(entry.path().extension() != ".part" && entry.path().extension() != ".old")
                << entry.path();
        if (c.exitCode != 0)
        {
            // All or none: a failed run leaves no new file, only what was there before.
            for (const char* file : {"map.json", "alpha.png", "light.png"})
            {
                std::error_code loop;
                if (!fs::is_regular_file(folder / "out" / file, loop)) continue;
                EXPECT_EQ(ReadText(folder / "out" / file), "old") << c.arguments << ": " << file;
            }
            continue;
        }
        for (const char* file : {"map.json", "alpha.png", "light.png"})
            EXPECT_TRUE(fs::exists(folder / "out" / file)) << c.arguments << ": " << file;
    }
}

TEST(ToolCommandLines, ModelInfoReportsWhatItCannotReadOrWriteAndEscapesNames)
{
    const std::string model = VARDEK_BIN_DIR "/Media/units/1.x";
    const struct
    {
        const char* arguments;
        const char* outTo; // "" for a file of its own
        int exitCode;
        const char* text; // the first line of stdout when the exit code is 0, else the whole of stderr
    } cases[] = {
        {"model.x", "", 0, "model.x\n"},
        // A name is printed as the errors print it: a terminal escape in it is shown, not obeyed.
        {"\"$(printf 'a\033[31m.x')\"", "", 0, "a\\x1b[31m.x\n"},
        {"model.x", "/dev/full", 1, "model-info: cannot write the description: No space left on device\n"},
        {"loop.x", "", 1, "model-info: loop.x: cannot open (Too many levels of symbolic links)\n"},
        {"folder.x", "", 1, "model-info: folder.x: a folder, not a file\n"},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER scratch;
        fs::copy_file(model, scratch.Path("model.x"));
        fs::copy_file(model, scratch.Path("a\033[31m.x"));
        fs::create_symlink("loop.x", scratch.Path("loop.x"));
        fs::create_directory(scratch.Path("folder.x"));
        const RUN run = RunTool("model-info", c.arguments, scratch.Path(""), "", c.outTo);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        const std::string firstLine = run.out.substr(0, run.out.find('\n') + 1);
        EXPECT_EQ(c.exitCode == 0 ? firstLine : run.err, c.text) << c.arguments;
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
