#include "model_fixtures.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace
{
struct RUN
{
    int exitCode = -1;
    std::string output; // stdout and stderr
};

RUN ModelInfo(const std::string& file)
{
    RUN run;
    std::string command = std::string("'") + MODEL_INFO + "' '" + file + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace

TEST(ModelInfo, PrintsFramesContainersBonesAndSets)
{
    SCRATCH_FOLDER scratch;
    std::string x = model_fixtures::ArmX();
    RUN run = ModelInfo(scratch.Write("arm.x", {x.begin(), x.end()}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* expected :
         {"frames:\n  Arm\n  Upper\n    Lower\n      Staff\n",
          "'ArmMesh' in frame 'Arm': 4 vertices, 2 faces, 1 subsets", "texture \"arm.png\"",
          "2 bones: Upper Lower\n", "  0 Die 1.000 s\n", "  4 Still 0.250 s\n"})
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\nin:\n" << run.output;
}

TEST(ModelInfo, ExplainsInOneLineWhyAFileCannotBeLoaded)
{
    SCRATCH_FOLDER scratch;
    std::string x = model_fixtures::ArmX(), escaped = x;
    x.replace(x.find("SkinWeights { \"Lower\""), 21, "SkinWeights { \"Elbow\"");
    escaped.replace(escaped.find("SkinWeights { \"Lower\""), 21, "SkinWeights { \"El\nbow\x1b[2J\"");
    const std::string files[] = {scratch.Path("none.x"), VARDEK_FIXTURES "/x/malformed_skinweights_oob.x",
                                 scratch.Write("elbow.x", {x.begin(), x.end()}),
                                 scratch.Write("escaped.x", {escaped.begin(), escaped.end()})};
    for (const std::string& file : files)
    {
        RUN run = ModelInfo(file);
        EXPECT_EQ(run.exitCode, 1) << file;
        size_t reason = run.output.rfind("model-info: ");
        ASSERT_NE(reason, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find('\n', reason), run.output.size() - 1) << run.output;
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output; // nothing reaches the terminal
    }
    EXPECT_NE(ModelInfo(files[2]).output.find("bone 'Elbow' names no frame"), std::string::npos);
    EXPECT_NE(ModelInfo(files[3]).output.find("bone 'El\\x0abow\\x1b[2J' names no frame"), std::string::npos);
}
