/*
 * Checks what the trace log leaves on disk by running the probe as a separate process and reading
 * "trace.txt" once it has ended. Each test gives RunProbe a fresh scratch folder as working
 * directory, then compares the whole file, so stray or missing text fails too.
 */
#include "core/trace_log.h"
#include "read_file.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
int RunProbe(const fs::path& folder, const std::string& args)
{
    // The folder is quoted here, but args goes to the shell as it is, so callers quote arguments
    // with spaces themselves. A failed cd skips the probe and gives a nonzero result.
    std::string command = "cd '" + folder.string() + "' && '" + TRACE_PROBE + "' " + args;
    return std::system(command.c_str());
}
} // namespace

// Each process that opens the log truncates "trace.txt" where it starts, so these tests run a small probe
// program in folders of their own.
TEST(TraceLog, WriteFlushesSoTheLineSurvivesAnImmediateExit)
{
    SCRATCH_FOLDER scratch;
    fs::path folder = scratch.Path("");
    // _Exit flushes no stream buffers, so the line can be in the file only if Write flushed it.
    ASSERT_EQ(RunProbe(folder, "'Couldnt Create the Pixel Shader' --exit-now"), 0);
    EXPECT_EQ(ReadFile(folder / "trace.txt"), "Couldnt Create the Pixel Shader\n");
}

TEST(TraceLog, InsertionsChainAndReachTheFileAtExit)
{
    SCRATCH_FOLDER scratch;
    fs::path folder = scratch.Path("");
    ASSERT_EQ(RunProbe(folder, "'first line' 'Mappos: 3'"), 0);
    EXPECT_EQ(ReadFile(folder / "trace.txt"), "first line\nMappos: 3, -42");
}

TEST(TraceLog, EachRunTruncatesThePreviousOne)
{
    SCRATCH_FOLDER scratch;
    fs::path folder = scratch.Path("");
    ASSERT_EQ(RunProbe(folder, "'old run' 'old tail'"), 0);
    // The second output is shorter, so overwriting without truncation would leave the old tail
    // behind.
    ASSERT_EQ(RunProbe(folder, "'new run' x"), 0);
    EXPECT_EQ(ReadFile(folder / "trace.txt"), "new run\nx, -42");
}

TEST(TraceLog, UnwritableFileDropsWritesSilently)
{
    SCRATCH_FOLDER scratch;
    fs::path folder = scratch.Path("");
    fs::create_directory(folder / "trace.txt"); // cannot be opened as a file, even by root
    EXPECT_EQ(RunProbe(folder, "'lost line' lost"), 0);
    EXPECT_TRUE(fs::is_directory(folder / "trace.txt"));
}

TEST(TraceLog, AProgramThatNeverOpensItLeavesTheFolderAsItWas)
{
    SCRATCH_FOLDER scratch;
    fs::path folder = scratch.Path("");
    std::ofstream(folder / "trace.txt") << "a user's own notes\n";
    EXPECT_EQ(RunProbe(folder, "--unopened 'lost line' lost"), 0);
    EXPECT_EQ(ReadFile(folder / "trace.txt"), "a user's own notes\n");
    // With no file there, the second run shows that none is created either.
    fs::remove(folder / "trace.txt");
    EXPECT_EQ(RunProbe(folder, "--unopened 'lost line' lost"), 0);
    EXPECT_TRUE(fs::is_empty(folder));
}
