/*
 * Checks how WriteWholeFile and WriteWholeFiles replace files on disk, working inside scratch
 * folders. A file with known bytes is written first, then a call is made that either succeeds or
 * is forced to fail. After it the tests compare the bytes now on disk, the exact error text and
 * the names left in the folder. The failures come from the file system itself: a missing folder, a
 * folder standing in the file's place, or a limit on file size.
 */
#include "platform/file_output.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace
{
// The whole content is returned, so comparing it also catches stray bytes past the expected end.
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
    // The new text is shorter than the old, 6 bytes against 18, so a write that failed to cut the
    // file would leave a visible tail.
    ASSERT_TRUE(WriteWholeFile(path, "second", 6, error)) << error;
    EXPECT_EQ(Text(path), "second");

    const struct
    {
        std::string path;
        const char* reason;
    } failures[] = {{scratch.Path("missing/map.json"), "No such file or directory"},
                    {scratch.Path("folder"), "Is a directory"}};
    // The table above only builds path strings. The folder must exist before the loop runs, or the
    // second case would find nothing in its way.
    fs::create_directory(scratch.Path("folder"));
    for (const auto& failure : failures)
    {
        EXPECT_FALSE(WriteWholeFile(failure.path, "x", 1, error));
        EXPECT_EQ(error, "cannot write " + failure.path + ": " + failure.reason);
    }
    EXPECT_TRUE(fs::is_directory(scratch.Path("folder")));
    EXPECT_EQ(Text(path), "second");
    // Counts every name except the folder made above, so a "missing" folder created by the failed
    // write would raise the count too.
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path("")))
        files += entry.path().filename() != "folder";
    EXPECT_EQ(files, 1u) << "a scratch file was left beside map.json";
}
// Files that belong together: when the last cannot be written, the first two keep their old bytes (or stay
// absent), and no scratch or backup file is left.
TEST(WriteWholeFiles, AllAreReplacedOrNone)
{
    const struct
    {
        const char* name;
        const char* third; // the third file's name, in the scratch folder
        void (*prepare)(const SCRATCH_FOLDER&);
        const char* reason;
    } cases[] = {
        {"all written", "c", [](const SCRATCH_FOLDER&) {}, nullptr},
        {"disk full at the third", "c", [](const SCRATCH_FOLDER&) {}, "File too large"},
        {"third's folder missing", "missing/c", [](const SCRATCH_FOLDER&) {}, "No such file or directory"},
        {"a folder where the third goes", "c",
         [](const SCRATCH_FOLDER& s) { fs::create_directory(s.Path("c")); }, "Is a directory"},
    };
    for (const auto& c : cases)
    {
        SCRATCH_FOLDER scratch;
        c.prepare(scratch);
        std::string error;
        ASSERT_TRUE(WriteWholeFile(scratch.Path("a"), "old a", 5, error)) << error;
        const std::string big(8192, 'c');
        // A file size limit stands in for a full disk: the third file, larger than the first two, fails.
        struct rlimit saved
        {
        };
        getrlimit(RLIMIT_FSIZE, &saved);
        // The null check comes first because a std::string cannot be built from the null reason of
        // the successful case.
        const bool full = c.reason && std::string(c.reason) == "File too large";
        if (full)
        {
            // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
            // signal ignored the write fails with EFBIG instead, whose text is "File too large".
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = saved;
            // Only the soft limit drops; the hard limit copied from saved stays, so the process
            // may raise the soft one again without privileges.
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        const bool written = WriteWholeFiles({{scratch.Path("a"), "new a", 5},
                                              {scratch.Path("b"), "new b", 5},
                                              {scratch.Path(c.third), big.data(), big.size()}},
                                             error);
        // Restored before the checks, so that neither test output nor the next case's files meet
        // the limit.
        if (full) setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(written, c.reason == nullptr) << c.name;
        // File a existed before the call and b did not, so a failure has to be undone in both
        // ways: old bytes kept, new file absent.
        EXPECT_EQ(Text(scratch.Path("a")), c.reason ? "old a" : "new a") << c.name;
        EXPECT_EQ(fs::exists(scratch.Path("b")), c.reason == nullptr) << c.name;
        if (c.reason)
        {
            EXPECT_EQ(error, "cannot write " + scratch.Path(c.third) + ": " + c.reason) << c.name;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path("")))
            EXPECT_TRUE(entry.path().extension() != ".part" && entry.path().extension() != ".old")
                << c.name << ": " << entry.path();
    }
}
} // namespace
