// vardek-sim as a user runs it: its usage and exit codes, its JSON, the same output for the same
// arguments, the state each match of the pinned table ends in with either neighbour scoring, and a whole
// match played on an install with any one file missing or damaged.
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include <sys/wait.h>

namespace
{
struct RUN
{
    int exitCode = -1;
    std::string out, err;
    std::vector<std::string> left; // what else the run left in the folder it was started from
};

// Runs vardek-sim from a scratch folder, so that it must find its Media beside itself.
RUN RunSim(const std::string& arguments)
{
    SCRATCH_FOLDER capture;
    const std::string command = "cd '" + capture.Path("") + "' && '" VARDEK_BIN_DIR "/vardek-sim' " +
                                arguments + " >out 2>err </dev/null";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = SCRATCH_FOLDER::Read(capture.Path("out"));
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(capture.Path("err"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(capture.Path("")))
        if (entry.path().filename() != "out" && entry.path().filename() != "err")
            left.push_back(entry.path().filename().string());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            {out.begin(), out.end()},
            {err.begin(), err.end()},
            left};
}

std::string WithoutWallTime(const std::string& json)
{
    return std::regex_replace(json, std::regex("\"wallSeconds\": [0-9.e+-]+"), "\"wallSeconds\": _");
}
} // namespace

TEST(Sim, BadArgumentsGiveTheUsageAndExitCodeTwo)
{
    const struct
    {
        const char* arguments;
        const char* fault; // nullptr: usage on stdout, exit 0; else stderr's first line, exit 2
    } cases[] = {
        {"--help", nullptr},
        {"--sides 1", "bad value '1' for '--sides'"},
        {"--sides 5", "bad value '5' for '--sides'"},
        {"--unit-limit 9", "bad value '9' for '--unit-limit'"},
        {"--unit-limit 101", "bad value '101' for '--unit-limit'"},
        {"--growth 4", "bad value '4' for '--growth'"},
        {"--growth -1", "bad value '-1' for '--growth'"},
        {"--seconds -1", "bad value '-1' for '--seconds'"},
        {"--seconds x", "bad value 'x' for '--seconds'"},
        {"--step 0", "bad value '0' for '--step'"},
        {"--seed", "'--seed' needs a value"},
        {"--seed 1 --seed 2", "'--seed' is given twice"},
        {"--seed 4294967296", "bad value '4294967296' for '--seed'"},
        {"--all-computer 3", "unknown argument '3'"},
        {"--colour", "unknown argument '--colour'"},
        {"--scoring", "'--scoring' needs a value"},
        {"--scoring two", "bad value 'two' for '--scoring'"},
        {"--scoring one --scoring eight", "'--scoring' is given twice"},
        {"--standstill 1", "unknown argument '1'"},
        {"--difficulty brutal", "bad value 'brutal' for '--difficulty'"},
        {"--difficulty normal,,hard", "bad value 'normal,,hard' for '--difficulty'"},
        {"--difficulty hard,", "bad value 'hard,' for '--difficulty'"},
    };
    for (const auto& c : cases)
    {
        const RUN run = RunSim(c.arguments);
        EXPECT_EQ(run.exitCode, c.fault ? 2 : 0) << c.arguments;
        const std::string first = c.fault ? std::string("vardek-sim: ") + c.fault + "\n" : "";
        EXPECT_EQ((c.fault ? run.err : run.out).rfind(first + "usage: vardek-sim ", 0), 0u)
            << c.arguments << "\n"
            << run.err;
        EXPECT_EQ(c.fault ? run.out : run.err, "") << c.arguments;
    }
}

TEST(Sim, TheSameArgumentsPlayTheSameMatch)
{
    const std::string arguments =
        "--seed 11 --sides 3 --unit-limit 20 --growth 3 --seconds 240 --all-computer";
    const RUN first = RunSim(arguments), second = RunSim(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, ""); // no progress line when stderr is no terminal
    // Not even a trace log: the folder the runner was started from is the caller's.
    EXPECT_TRUE(first.left.empty()) << first.left.front();
    EXPECT_EQ(WithoutWallTime(first.out), WithoutWallTime(second.out));
    const std::string& json = first.out;
    EXPECT_NE(json.find("\"seed\": 11, \"settings\": {\"sides\": 3, \"unitLimit\": 20, \"growth\": 3, "
                        "\"seconds\": 240, \"step\": 16, \"difficulty\": \"normal\", \"allComputer\": true, "
                        "\"scoring\": \""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"gameSeconds\": 240"), std::string::npos) << json;
    EXPECT_NE(json.find("\"frames\": 7500"), std::string::npos) << json;
    EXPECT_NE(json.find("\"winner\": null"), std::string::npos) << json;
    EXPECT_TRUE(std::regex_search(json, std::regex("\"stateHash\": \"[0-9a-f]{16}\"\\}\n$"))) << json;
    // Three sides, each with its colour, its first farmer's tile, its counts and when it first sent an
    // attack, was first hit and was out.
    const std::regex side(
        "\\{\"colour\": \\[[01], [01], [01], 1\\], \"startTile\": \\[[0-9]+, [0-9]+\\], "
        "\"alive\": (true|false), \"resources\": [0-9.e+-]+, \"units\": \\{\"Farmer\": [0-9]+, "
        "\"Soldier\": [0-9]+, \"Magician\": [0-9]+\\}, \"buildings\": \\{\"Townhall\": [0-9]+, "
        "\"Barracks\": [0-9]+, \"Tower\": [0-9]+\\}, \"unitsTrained\": [0-9]+, \"kills\": "
        "[0-9]+, \"losses\": [0-9]+, \"firstAttack\": (null|[0-9.e+-]+), \"firstHit\": (null|[0-9.e+-]+), "
        "\"out\": (null|[0-9.e+-]+)\\}");
    auto sides = std::distance(std::sregex_iterator(json.begin(), json.end(), side), std::sregex_iterator());
    EXPECT_EQ(sides, 3) << json;
    EXPECT_NE(json.find("\"colour\": [0, 0, 1, 1], \"startTile\": ["), std::string::npos);

    // Watching for standstills reports the longest and plays the same match.
    const RUN watched = RunSim(arguments + " --standstill");
    const std::regex standstill(", \"longestStandstill\": \\{\"seconds\": [0-9.e+-]+, \"side\": [0-3], "
                                "\"state\": [0-9], \"tile\": \\[[0-9]+, [0-9]+\\], \"from\": [0-9.e+-]+\\}");
    EXPECT_TRUE(std::regex_search(watched.out, standstill)) << watched.out;
    EXPECT_EQ(WithoutWallTime(std::regex_replace(watched.out, standstill, "")), WithoutWallTime(first.out));

    // Another seed plays another match.
    const RUN other = RunSim("--seed 12 --sides 3 --unit-limit 20 --growth 3 --seconds 240 --all-computer");
    EXPECT_NE(WithoutWallTime(other.out), WithoutWallTime(first.out));
}

namespace
{
struct PINNED_MATCH
{
    std::string arguments; // vardek-sim's, without the scoring
    std::string hash;      // the state hash the match must end in
    const char* scoring;   // --scoring's value
};

void PrintTo(const PINNED_MATCH& m, std::ostream* out)
{
    *out << m.arguments << " --scoring " << m.scoring;
}

// Every match of the table, with each scoring; a line is the hash and then the arguments.
std::vector<PINNED_MATCH> PinnedMatches()
{
    std::vector<PINNED_MATCH> matches;
    std::ifstream table(VARDEK_SOURCE_DIR "/tests/tools/sim/state_hashes.txt");
    for (std::string line; std::getline(table, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        const size_t gap = line.find(' ');
        const std::string hash = line.substr(0, gap);
        const std::string arguments = line.substr(line.find_first_not_of(' ', gap));
        for (const char* scoring : {"one", "eight"})
            matches.push_back({arguments, hash, scoring});
    }
    return matches;
}

class PinnedState : public testing::TestWithParam<PINNED_MATCH>
{
};
} // namespace

// Speed-ups and tidy-ups claim to play every match as before; the table holds them to it. The vector scoring
// of the path search must give the scalar one's matches, so both play each line.
TEST_P(PinnedState, TheMatchEndsInThePinnedState)
{
    const PINNED_MATCH& m = GetParam();
    const RUN run = RunSim(m.arguments + " --scoring " + m.scoring);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.out, found, std::regex("\"stateHash\": \"([0-9a-f]{16})\"")))
        << run.out;
    EXPECT_EQ(found[1].str(), m.hash)
        << "vardek-sim " << m.arguments << " --scoring " << m.scoring << " ended in another state than "
        << "tests/tools/sim/state_hashes.txt pins. A change meant to keep the rules has changed how matches "
           "play: find out why. Only when a rule was changed on purpose, rewrite the table with "
           "`bash tools/state_hashes.sh` and say in the commit message why matches play differently.";
}

// A table that went missing or lost its lines would leave nothing pinned without a word.
TEST(Sim, TheStateTableHoldsMatches)
{
    EXPECT_FALSE(PinnedMatches().empty()) << "tests/tools/sim/state_hashes.txt is missing or has no match";
}

INSTANTIATE_TEST_SUITE_P(Sim, PinnedState, testing::ValuesIn(PinnedMatches()),
                         [](const testing::TestParamInfo<PINNED_MATCH>& info)
                         {
                             std::string name;
                             for (char c : info.param.arguments + " " + info.param.scoring)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                                 else if (!name.empty() && name.back() != '_')
                                     name += '_';
                             return name;
                         });

TEST(Sim, WithoutMediaBesideItItSaysSoAndPlaysNothing)
{
    SCRATCH_FOLDER folder;
    std::filesystem::copy_file(VARDEK_BIN_DIR "/vardek-sim", folder.Path("vardek-sim"));
    std::filesystem::create_directories(folder.Path("elsewhere/Media")); // the working folder's is not used
    const std::string command =
        "cd '" + folder.Path("elsewhere") + "' && env -u VARDEK_DATA ../vardek-sim --seconds 1 >out 2>err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(folder.Path("elsewhere/err"));
    const std::string where = folder.Path("").substr(0, folder.Path("").size() - 1);
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "vardek-sim: no Media folder beside the program in " + where + ", nor in " +
                  std::filesystem::path(where).parent_path().string() +
                  "/share/vardek (set VARDEK_DATA to the folder that holds Media)\n");
    EXPECT_TRUE(SCRATCH_FOLDER::Read(folder.Path("elsewhere/out")).empty());
}

// What the runner cannot read or write is named in one line on stderr, with exit code 1 and no result.
TEST(Sim, FilesItCannotReadOrWriteAreNamedWithExitCodeOne)
{
    const struct
    {
        const char* name;
        const char*
            media; // "real": the build's own install; "loop": a copy whose Media is a symbolic link loop
        const char* outTo;      // where stdout goes
        const char* stderrText; // {} stands for the copy's folder, {..} for the one that holds it
    } cases[] = {
        {"Media a symbolic link loop", "loop", "out",
         "vardek-sim: no Media folder beside the program in {} (Media: Too many levels of symbolic links), "
         "nor "
         "in {..}/share/vardek (set VARDEK_DATA to the folder that holds Media)\n"},
        {"full disk", "real", "/dev/full", "vardek-sim: cannot write the result: No space left on device\n"},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER folder;
        std::string program = VARDEK_BIN_DIR "/vardek-sim";
        if (c.media != std::string("real"))
        {
            program = folder.Path("vardek-sim");
            std::filesystem::copy_file(VARDEK_BIN_DIR "/vardek-sim", program);
            if (c.media == std::string("loop"))
                std::filesystem::create_symlink("Media", folder.Path("Media"));
        }
        const std::string command = "cd '" + folder.Path("") + "' && env -u VARDEK_DATA '" + program +
                                    "' --seed 1 --seconds 1 >" + c.outTo + " 2>err </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
        const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(folder.Path("err"));
        const std::filesystem::path copy = std::filesystem::path(folder.Path("")).parent_path();
        std::string text = c.stderrText;
        for (const auto& [mark, path] : {std::pair{"{}", copy}, std::pair{"{..}", copy.parent_path()}})
            if (const size_t at = text.find(mark); at != std::string::npos)
                text.replace(at, std::string(mark).size(), path.string());
        EXPECT_EQ(std::string(err.begin(), err.end()), text) << c.name;
        EXPECT_TRUE(SCRATCH_FOLDER::Read(folder.Path("out")).empty()) << c.name;
    }
}

namespace
{
// A whole install in a scratch folder: the runner, its compiler program and a copy of the generated Media.
struct INSTALL
{
    SCRATCH_FOLDER folder;

    INSTALL()
    {
        for (const char* program : {"vardek-sim", "vardek-shaderc"})
        {
            // The runner finds Media through its own path, so a hard link or a copy, never a symbolic link.
            std::error_code linked;
            std::filesystem::create_hard_link(std::string(VARDEK_BIN_DIR "/") + program, folder.Path(program),
                                              linked);
            if (linked)
                std::filesystem::copy_file(std::string(VARDEK_BIN_DIR "/") + program, folder.Path(program));
        }
        std::filesystem::copy(VARDEK_BIN_DIR "/Media", folder.Path("Media"),
                              std::filesystem::copy_options::recursive);
    }

    RUN Run(const std::string& arguments) const
    {
        const std::string command =
            "cd '" + folder.Path("") + "' && ./vardek-sim " + arguments + " >out 2>err </dev/null";
        const int status = std::system(command.c_str());
        const std::vector<uint8_t> out = SCRATCH_FOLDER::Read(folder.Path("out"));
        const std::vector<uint8_t> err = SCRATCH_FOLDER::Read(folder.Path("err"));
        return {
            WIFEXITED(status) ? WEXITSTATUS(status) : -1, {out.begin(), out.end()}, {err.begin(), err.end()}};
    }
};

std::vector<uint8_t> Garbage(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}
} // namespace

using DAMAGE = std::optional<std::vector<uint8_t>> (*)(const std::vector<uint8_t>&);
struct DAMAGE_CASE
{
    const char* name;
    DAMAGE damage; // the file's new bytes from its old ones; none removes it
};

void PrintTo(const DAMAGE_CASE& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedMedia : public testing::TestWithParam<DAMAGE_CASE>
{
};

// Players replace the files under Media; whatever one file holds, the runner plays its match to the end
// and says nothing on stderr. A unit, a building or an effect without its mesh, texture or shader still
// plays its part unseen, so no single file stops a match.
TEST_P(DamagedMedia, AnyOneFileStillPlaysTheMatch)
{
    INSTALL install;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(install.folder.Path("Media")))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), install.folder.Path("")).string());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u); // the generated Media is there

    const std::regex played("\"gameSeconds\": 4[.,]");
    for (const std::string& file : files)
    {
        const std::string path = install.folder.Path(file);
        const std::vector<uint8_t> original = SCRATCH_FOLDER::Read(path);
        if (auto bytes = GetParam().damage(original))
            install.folder.Write(file, *bytes);
        else
            std::filesystem::remove(path);
        const RUN run = install.Run("--seed 5 --seconds 4");
        EXPECT_EQ(run.exitCode, 0) << file << ": " << run.err;
        EXPECT_EQ(run.err, "") << file;
        EXPECT_TRUE(std::regex_search(run.out, played)) << file << ": " << run.out;
        install.folder.Write(file, original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sim, DamagedMedia,
    testing::Values(DAMAGE_CASE{"Removed",
                                [](const std::vector<uint8_t>&) -> std::optional<std::vector<uint8_t>>
                                { return std::nullopt; }},
                    DAMAGE_CASE{"Garbage",
                                [](const std::vector<uint8_t>&) -> std::optional<std::vector<uint8_t>>
                                { return Garbage(4096, 17); }},
                    DAMAGE_CASE{"CutInHalf",
                                [](const std::vector<uint8_t>& bytes) -> std::optional<std::vector<uint8_t>> {
                                    return std::vector<uint8_t>(
                                        bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
                                }},
                    // The header survives, so the reader trusts it and walks into a body with one byte in 20
                    // wrong.
                    DAMAGE_CASE{"BodyScrambled",
                                [](const std::vector<uint8_t>& bytes) -> std::optional<std::vector<uint8_t>>
                                {
                                    std::vector<uint8_t> scrambled = bytes;
                                    const std::vector<uint8_t> noise = Garbage(bytes.size(), 29);
                                    for (size_t i = 128; i < scrambled.size(); i += 20)
                                        scrambled[i] = noise[i];
                                    return scrambled;
                                }}),
    [](const testing::TestParamInfo<DAMAGE_CASE>& info) { return std::string(info.param.name); });
