// The install as a player's system holds it. `cmake --install` into a scratch prefix puts the programs,
// the generated Media, the desktop entry, the icon and the man pages where a desktop, a shell and man look
// for them, and nothing else; the installed tools, started from a folder of their own with HOME a scratch
// folder, read the installed data and write only what they were asked to, under that home; and the Debian
// package holds the same tree and names what it needs.
#include "platform/image/image_files.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
struct RUN
{
    int exitCode = -1;
    std::string out, err; // what the command printed on stdout and on stderr
};

// Runs a shell command inside folder, in the test's environment with the player's own folders named only
// through HOME (the build machine's $VARDEK_DATA and XDG folders would hide where a program looks).
RUN RunCommand(const std::string& command, const std::string& folder, const std::string& home)
{
    SCRATCH_FOLDER capture;
    const std::string line =
        "cd '" + folder +
        "' && unset VARDEK_DATA XDG_STATE_HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME "
        "&& export HOME='" +
        home + "' && { " + command + "; } >'" + capture.Path("out") + "' 2>'" + capture.Path("err") +
        "' </dev/null";
    const int status = std::system(line.c_str());
    const std::vector<uint8_t> out = SCRATCH_FOLDER::Read(capture.Path("out"));
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(capture.Path("err"));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {out.begin(), out.end()}, {err.begin(), err.end()}};
}

// Every file and symbolic link under root by its path from there, with its size and time of change: two
// listings differ when anything was written, made or removed.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const fs::path& root)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        files[fs::relative(entry.path(), root).string()] = {
            entry.is_regular_file() ? entry.file_size() : 0,
            entry.symlink_status().type() == fs::file_type::directory ? fs::file_time_type()
                                                                      : fs::last_write_time(entry.path())};
    return files;
}

std::set<std::string> FilesUnder(const fs::path& root)
{
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = SCRATCH_FOLDER::Read(path.string());
    return {bytes.begin(), bytes.end()};
}

constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
const char* const PROGRAMS[] = {"vardek", "vardek-sim", "vardek-map", "model-info"};
const char* const MAN_PAGES[] = {"man6/vardek.6.gz", "man1/vardek-sim.1.gz", "man1/vardek-map.1.gz",
                                 "man1/model-info.1.gz"};

// The whole install but its Media, which must be the build's own.
std::set<std::string> ExpectedTree()
{
    std::set<std::string> files = {"libexec/vardek/vardek-shaderc", "share/applications/vardek.desktop"};
    for (const char* program : PROGRAMS)
        files.insert(std::string("bin/") + program);
    for (int size : ICON_SIZES)
        files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                     "/apps/vardek.png");
    for (const char* page : MAN_PAGES)
        files.insert(std::string("share/man/") + page);
    for (const std::string& media : FilesUnder(VARDEK_BIN_DIR "/Media"))
        files.insert("share/vardek/Media/" + media);
    return files;
}

// An install of the build into a scratch prefix, with an empty home and an empty folder to start from.
struct INSTALL
{
    SCRATCH_FOLDER scratch;
    const std::string prefix = scratch.Path("prefix"), home = scratch.Path("home"),
                      work = scratch.Path("work");
    RUN install;

    INSTALL()
    {
        fs::create_directories(home);
        fs::create_directories(work);
        install = RunCommand("'" CMAKE_COMMAND "' --install '" VARDEK_BUILD_DIR "' --prefix '" + prefix + "'",
                             work, home);
    }
};

TEST(Install, PutsTheProgramsTheBuildsMediaTheDesktopEntryTheIconAndTheManPagesAndNothingElse)
{
    INSTALL install;
    ASSERT_EQ(install.install.exitCode, 0) << install.install.out << install.install.err;
    EXPECT_EQ(FilesUnder(install.prefix), ExpectedTree());
    for (const std::string& media : FilesUnder(VARDEK_BIN_DIR "/Media"))
        EXPECT_EQ(fs::file_size(install.prefix + "/share/vardek/Media/" + media),
                  fs::file_size(VARDEK_BIN_DIR "/Media/" + media))
            << media;

    for (const char* program : PROGRAMS)
    {
        const RUN run =
            RunCommand("'" + install.prefix + "/bin/" + program + "' --version", install.work, install.home);
        EXPECT_EQ(run.exitCode, 0) << program;
        EXPECT_EQ(run.out, std::string(program) + " " VARDEK_VERSION "\n");
        EXPECT_EQ(run.err, "") << program;
    }

    // The desktop's own checker passes the entry, which starts the installed game with the installed icon.
    const std::string entry = install.prefix + "/share/applications/vardek.desktop";
    const RUN check = RunCommand("desktop-file-validate '" + entry + "'", install.work, install.home);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out + check.err, "");
    const std::string text = ReadText(entry);
    EXPECT_NE(text.find("\nExec=vardek\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=vardek\n"), std::string::npos) << text;

    // Each icon is the size its folder names, its corners clear and its middle solid.
    for (int size : ICON_SIZES)
    {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::vector<uint8_t> bytes =
            SCRATCH_FOLDER::Read(install.prefix + "/share/icons/hicolor/" + name + "/apps/vardek.png");
        IMAGE image;
        std::string error;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image, error)) << name << ": " << error;
        ASSERT_EQ(image.width, uint32_t(size)) << name;
        ASSERT_EQ(image.height, uint32_t(size)) << name;
        // A8R8G8B8: B, G, R, A in memory.
        auto alpha = [&](int x, int y)
        { return image.levels[0][(size_t(y) * size_t(size) + size_t(x)) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0) << name;
        EXPECT_EQ(alpha(size / 2, size / 2), 0xFF) << name;
    }

    // man reads every page without a warning, and each names the version.
    for (const char* page : MAN_PAGES)
    {
        const std::string path = install.prefix + "/share/man/" + page;
        const RUN groff = RunCommand("zcat '" + path + "' | groff -man -ww -z", install.work, install.home);
        EXPECT_EQ(groff.exitCode, 0) << page;
        EXPECT_EQ(groff.err, "") << page;
        const RUN head = RunCommand("zcat '" + path + "' | head -n 1", install.work, install.home);
        EXPECT_NE(head.out.find("\"Vardek " VARDEK_VERSION "\""), std::string::npos)
            << page << ": " << head.out;
    }
}

// The installed tools give what the build tree's give, from a folder that holds nothing, and leave every
// folder but the one they were asked to write as it was.
TEST(Install, InstalledToolsReadTheInstalledDataFromAnyFolderAndWriteOnlyUnderHome)
{
    INSTALL install;
    ASSERT_EQ(install.install.exitCode, 0) << install.install.out << install.install.err;
    const auto installed = Listing(install.prefix);
    SCRATCH_FOLDER built;
    const std::regex wall(R"("wallSeconds": [^,]*)");
    const std::string match = " --seed 3 --sides 2 --seconds 60";
    const RUN sim = RunCommand("'" + install.prefix + "/bin/vardek-sim'" + match, install.work, install.home);
    const RUN builtSim =
        RunCommand("'" VARDEK_BIN_DIR "/vardek-sim'" + match, built.Path(""), built.Path(""));
    ASSERT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_EQ(sim.err, "");
    EXPECT_EQ(std::regex_replace(sim.out, wall, ""), std::regex_replace(builtSim.out, wall, ""));

    const RUN map =
        RunCommand("'" + install.prefix + "/bin/vardek-map' --seed 5 --out '" + install.home + "/map'",
                   install.work, install.home);
    const RUN builtMap =
        RunCommand("'" VARDEK_BIN_DIR "/vardek-map' --seed 5 --out map", built.Path(""), built.Path(""));
    ASSERT_EQ(map.exitCode, 0) << map.err;
    EXPECT_EQ(map.err, "");
    for (const char* file : {"map.json", "alpha.png", "light.png"})
        EXPECT_EQ(SCRATCH_FOLDER::Read(install.home + "/map/" + file),
                  SCRATCH_FOLDER::Read(built.Path("map/") + file))
            << file;

    EXPECT_TRUE(fs::is_empty(install.work));
    EXPECT_EQ(FilesUnder(install.home),
              (std::set<std::string>{"map/map.json", "map/alpha.png", "map/light.png"}));
    EXPECT_EQ(Listing(install.prefix), installed) << "the install was written to";
}

// Where the tools look for the data, and what they say when it is not there: $VARDEK_DATA when it is set,
// and only there; else the install's.
TEST(Install, ToolsFindTheDataInVardekDataElseTheInstallAndNameWhereTheyLooked)
{
    INSTALL install;
    ASSERT_EQ(install.install.exitCode, 0) << install.install.out << install.install.err;
    const std::string data = install.prefix + "/share/vardek", moved = install.scratch.Path("moved");
    fs::create_directories(install.scratch.Path("empty"));
    const struct
    {
        const char* what;
        bool dataMoved;         // the install's share/vardek moved to {moved}
        const char* variable;   // $VARDEK_DATA, or null for none
        const char* faultAfter; // stderr after "TOOL: no Media folder ", with {prefix}, {moved}, {empty};
                                // null when the tool plays
    } cases[] = {
        {"the install's", false, nullptr, nullptr},
        {"none", true, nullptr,
         "beside the program in {prefix}/bin, nor in {prefix}/share/vardek (set VARDEK_DATA to the folder "
         "that "
         "holds Media)\n"},
        {"$VARDEK_DATA's", true, "{moved}", nullptr},
        {"$VARDEK_DATA's, relative to the working folder", true, "../moved", nullptr},
        {"$VARDEK_DATA without Media, over the install's", false, "{empty}", "in $VARDEK_DATA, {empty}\n"},
    };
    for (const auto& c : cases)
    {
        auto filled = [&](std::string text)
        {
            for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{prefix}", install.prefix},
                                              {"{moved}", moved},
                                              {"{empty}", install.scratch.Path("empty")}})
                for (size_t at; (at = text.find(mark)) != std::string::npos;)
                    text.replace(at, mark.size(), value);
            return text;
        };
        if (c.dataMoved) fs::rename(data, moved);
        const std::string variable = c.variable ? "VARDEK_DATA='" + filled(c.variable) + "' " : "";
        for (const char* command : {"vardek-sim --seconds 1 --seed 1", "vardek-map --seed 1 --out ../out"})
        {
            const std::string tool = command, name = tool.substr(0, tool.find(' '));
            const RUN run =
                RunCommand(variable + "'" + install.prefix + "/bin/" + name + "'" + tool.substr(name.size()),
                           install.work, install.home);
            EXPECT_EQ(run.exitCode, c.faultAfter ? 1 : 0) << c.what << ": " << name << "\n" << run.err;
            EXPECT_EQ(run.err, c.faultAfter ? name + ": no Media folder " + filled(c.faultAfter) : "")
                << c.what << ": " << name;
        }
        if (c.dataMoved) fs::rename(moved, data);
    }
}

// The package holds the tree the install makes, under /usr, and names the libraries the programs link,
// the fonts the game looks up and the GL library it opens.
TEST(Package, HoldsTheInstallTreeUnderUsrAndNamesWhatItNeeds)
{
    INSTALL install;
    const RUN cpack =
        RunCommand("'" CPACK_COMMAND "' -G DEB --config '" VARDEK_BUILD_DIR "/CPackConfig.cmake' -B '" +
                       install.scratch.Path("package") + "'",
                   install.work, install.home);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
    // vardek_VERSION_ARCHITECTURE.deb, the machine's architecture as dpkg names it.
    std::vector<std::string> debs;
    for (const fs::directory_entry& entry : fs::directory_iterator(install.scratch.Path("package")))
        if (entry.path().extension() == ".deb") debs.push_back(entry.path().filename().string());
    ASSERT_EQ(debs.size(), 1u) << cpack.out;
    const std::string architecture = RunCommand("dpkg --print-architecture", install.work, install.home).out;
    EXPECT_EQ(debs[0],
              "vardek_" VARDEK_VERSION "_" + architecture.substr(0, architecture.find('\n')) + ".deb");
    const std::string deb = install.scratch.Path("package/") + debs[0];

    const RUN contents = RunCommand("dpkg-deb --contents '" + deb + "'", install.work, install.home);
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    // "-rw-r--r-- root/root 1234 2026-01-01 00:00 ./usr/bin/vardek", folders ending in "/".
    std::set<std::string> files;
    const std::regex entry(R"(^\S+ \S+ +\d+ \S+ \S+ \./usr/(\S*[^/])$)");
    std::istringstream lines(contents.out);
    for (std::string text; std::getline(lines, text);)
        if (std::smatch m; std::regex_match(text, m, entry)) files.insert(m[1]);
    EXPECT_EQ(files, ExpectedTree()) << contents.out;

    const RUN fields = RunCommand("dpkg-deb --field '" + deb + "' Package Version Section Depends Recommends",
                                  install.work, install.home);
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    for (const char* field : {"Package: vardek\n", "Version: " VARDEK_VERSION "\n", "Section: games\n",
                              "Recommends: libgl1-mesa-dri\n"})
        EXPECT_NE(fields.out.find(field), std::string::npos) << field << " in\n" << fields.out;
    // Package names as patterns: a library's carries its soname's number, which a release may move on.
    for (const char* needed : {"libc6", "libsdl2-2\\.0-0", "libepoxy0", "libfreetype6", "libmpg123-0",
                               "libavcodec[0-9]+", "fonts-mplus", "fonts-ipafont-gothic", "libgl1"})
        EXPECT_TRUE(
            std::regex_search(fields.out, std::regex(std::string("Depends:.*[ ,]") + needed + "[ ,(\n]")))
            << needed << " in\n"
            << fields.out;
}
} // namespace
