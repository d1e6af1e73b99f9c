// The real .x files in the shared fixtures, written by other tools: what each must yield, and that the
// damaged one and truncated copies of all of them are refused or read without harm.
#include "x_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{

const std::string FIXTURES = std::string(VARDEK_FIXTURES) + "/x/";

X_FILE Load(const char* name)
{
    const X_READ_RESULT result = LoadXFile(FIXTURES + name);
    EXPECT_TRUE(result.Ok()) << result.error;
    return result.file;
}

std::vector<uint8_t> Contents(const char* name)
{
    std::ifstream stream(FIXTURES + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

TEST(XFileFixtures, TheThreeCubesGiveTheSameGeometry)
{
    const X_FILE text = Load("test_cube_text.x");
    ASSERT_EQ(text.frames.size(), 1u);
    const X_FRAME& root = text.frames[0];
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(root.transform[1][2], 1); // rows as written: this root swaps Y and Z
    EXPECT_EQ(root.transform[2][1], 1);
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0].meshes.size(), 1u);
    const X_MESH& cube = root.children[0].meshes[0];
    EXPECT_EQ(cube.positions.size(), 24u);
    EXPECT_EQ(cube.faces.size(), 12u);
    EXPECT_EQ(cube.normalFaces.size(), 12u);
    EXPECT_EQ(cube.textureCoords.size(), 24u);
    ASSERT_EQ(cube.materials.size(), 1u); // a reference to the top-level material
    EXPECT_EQ(cube.materials[0].name, "Material");
    EXPECT_FLOAT_EQ(cube.materials[0].power, 96.07843f);
    EXPECT_FLOAT_EQ(cube.materials[0].diffuse.r, 0.639216f);
    ASSERT_EQ(cube.skinWeights.size(), 1u);
    EXPECT_EQ(cube.skinWeights[0].boneName, "Cube");
    EXPECT_EQ(cube.skinWeights[0].weights.size(), 24u);
    EXPECT_EQ(text.ticksPerSecond, 24u);

    for (const char* other : {"test_cube_binary.x", "test_cube_compressed.x"})
    {
        SCOPED_TRACE(other);
        const X_FILE file = Load(other);
        ASSERT_EQ(file.frames.size(), 1u);
        ExpectSameFrames(file.frames[0], root);
        EXPECT_EQ(file.ticksPerSecond, 24u);
    }
}

TEST(XFileFixtures, WusonHasItsFramesBonesAndAnimationSets)
{
    const X_FILE wuson = Load("Testwuson.X");
    ASSERT_EQ(wuson.frames.size(), 2u);
    EXPECT_EQ(wuson.frames[0].name, "Wuson");
    EXPECT_EQ(wuson.frames[1].name, "Root");
    ASSERT_EQ(wuson.frames[0].meshes.size(), 1u);
    const X_MESH& body = wuson.frames[0].meshes[0];
    EXPECT_EQ(body.positions.size(), 3205u);
    EXPECT_EQ(body.faces.size(), 3732u);
    ASSERT_TRUE(body.skinHeader.has_value());
    EXPECT_EQ(body.skinHeader->bones, 37);
    EXPECT_EQ(body.skinHeader->maxSkinWeightsPerVertex, 4);
    ASSERT_EQ(body.skinWeights.size(), 37u);
    EXPECT_EQ(body.skinWeights[0].boneName, "ForeLeg_R_05");
    EXPECT_EQ(body.skinWeights[0].vertexIndices[0], 2461u);
    for (const X_SKIN_WEIGHTS& bone : body.skinWeights)
        EXPECT_NE(FindXFrame(wuson, bone.boneName), nullptr) << bone.boneName;

    // The sets in file order; their periods are the last key's tick at 4800 ticks per second.
    EXPECT_EQ(wuson.ticksPerSecond, 4800u);
    const struct
    {
        const char* name;
        double seconds;
    } sets[] = {{"Wuson_Run", 4640 / 4800.0}, {"Wuson_Walk", 3.6}, {"Wuson_Bind", 0}};
    ASSERT_EQ(wuson.animationSets.size(), std::size(sets));
    for (size_t s = 0; s < std::size(sets); ++s)
    {
        const X_ANIMATION_SET& set = wuson.animationSets[s];
        EXPECT_EQ(set.name, sets[s].name);
        EXPECT_EQ(set.animations.size(), 39u);
        for (const X_ANIMATION& animation : set.animations)
            EXPECT_NE(FindXFrame(wuson, animation.frameName), nullptr) << animation.frameName;
        EXPECT_DOUBLE_EQ(LastKeyTick(set) / double(wuson.ticksPerSecond), sets[s].seconds) << set.name;
    }
    // The first rotation key as written, w first.
    const X_ROTATION_KEY& spin = wuson.animationSets[0].animations[0].rotationKeys[0];
    EXPECT_FLOAT_EQ(spin.rotation.w, 0.707107f);
    EXPECT_FLOAT_EQ(spin.rotation.x, -0.707107f);
}

TEST(XFileFixtures, KwxportCubeHasVertexColoursAndThreeMaterials)
{
    const X_FILE file = Load("kwxport_test_cubewithvcolors.x");
    ASSERT_EQ(file.frames.size(), 1u);
    ASSERT_EQ(file.frames[0].meshes.size(), 1u);
    const X_MESH& box = file.frames[0].meshes[0];
    ASSERT_EQ(box.vertexColors.size(), 24u);
    EXPECT_EQ(box.vertexColors[0], (X_COLOR{1, 0, 0, 1}));
    EXPECT_EQ(box.vertexColors[1], (X_COLOR{1, 1, 1, 1}));
    ASSERT_EQ(box.materials.size(), 3u);
    const char* names[] = {"bottom", "top", "side"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box.materials[i].name, names[i]);
    EXPECT_EQ(box.materials[1].textureFilename,
              "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\top.tga");
    EXPECT_FLOAT_EQ(box.materials[1].power, 52.999996f);
    const uint32_t faceMaterials[12] = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    ASSERT_EQ(box.faces.size(), 12u);
    for (int f = 0; f < 12; ++f)
        EXPECT_EQ(box.faces[f].material, faceMaterials[f]) << f;
}

TEST(XFileFixtures, SkinWeightsPastTheVerticesAreRefused)
{
    const X_READ_RESULT result = LoadXFile(FIXTURES + "malformed_skinweights_oob.x");
    EXPECT_EQ(
        result.error,
        FIXTURES +
            "malformed_skinweights_oob.x: line 218: SkinWeights: bone 'Cube' weights vertex 1000000 of 24");
    EXPECT_TRUE(result.file.frames.empty());
}

TEST(XFileFixtures, MissingFileIsAnError)
{
    EXPECT_EQ(LoadXFile(FIXTURES + "absent.x").error,
              FIXTURES + "absent.x: cannot open (No such file or directory)");
}

// The sizes of every list a mesh, frame or animation set holds, nested as in the file: a top-level object
// of a cut copy that reads with another shape than in the whole file was read although cut short.
std::string Shape(const X_MESH& m)
{
    std::string s = "M" + std::to_string(m.positions.size()) + "/" + std::to_string(m.faces.size()) + "/" +
                    std::to_string(m.normals.size()) + "/" + std::to_string(m.normalFaces.size()) + "/" +
                    std::to_string(m.textureCoords.size()) + "/" + std::to_string(m.vertexColors.size()) +
                    "/" + std::to_string(m.materials.size());
    for (const X_SKIN_WEIGHTS& w : m.skinWeights)
        s += " W" + std::to_string(w.vertexIndices.size());
    return s;
}

std::string Shape(const X_FRAME& f)
{
    std::string s = "F(";
    for (const X_MESH& m : f.meshes)
        s += Shape(m) + " ";
    for (const X_FRAME& child : f.children)
        s += Shape(child) + " ";
    return s + ")";
}

std::string Shape(const X_ANIMATION_SET& set)
{
    std::string s = "A(";
    for (const X_ANIMATION& a : set.animations)
        s += std::to_string(a.rotationKeys.size()) + "/" + std::to_string(a.scaleKeys.size()) + "/" +
             std::to_string(a.positionKeys.size()) + "/" + std::to_string(a.matrixKeys.size()) + " ";
    return s + ")";
}

// Each top-level object of a file read from a cut copy is one the whole file has, with the same shape.
template <typename T>
::testing::AssertionResult WholeObjects(const std::vector<T>& cut, const std::vector<T>& whole)
{
    if (cut.size() > whole.size()) return ::testing::AssertionFailure() << cut.size() << " objects";
    for (size_t i = 0; i < cut.size(); ++i)
        if (Shape(cut[i]) != Shape(whole[i]))
            return ::testing::AssertionFailure()
                   << "object " << i << " read as " << Shape(cut[i]) << ", not " << Shape(whole[i]);
    return ::testing::AssertionSuccess();
}

// Cut short anywhere, a file is either refused with nothing read, or it yields only objects it holds in
// whole (a cut between two top-level objects).
TEST(XFileFixtures, TruncatedCopiesAreReadOrRefusedCleanly)
{
    const struct
    {
        const char* name;
        size_t step;
    } files[] = {{"test_cube_text.x", 7},
                 {"test_cube_binary.x", 1},
                 {"test_cube_compressed.x", 1},
                 {"kwxport_test_cubewithvcolors.x", 13},
                 {"Testwuson.X", 104729}};
    for (const auto& f : files)
    {
        const std::vector<uint8_t> whole = Contents(f.name);
        ASSERT_FALSE(whole.empty()) << f.name;
        const X_FILE complete = Load(f.name);
        for (size_t size = 0; size < whole.size(); size += f.step)
        {
            const X_READ_RESULT result = ParseXFile(std::span(whole).first(size));
            const X_FILE& cut = result.file;
            if (!result.Ok())
            {
                EXPECT_TRUE(cut.frames.empty() && cut.meshes.empty() && cut.animationSets.empty())
                    << result.error;
            }
            EXPECT_TRUE(WholeObjects(cut.frames, complete.frames)) << f.name << " cut to " << size;
            EXPECT_TRUE(WholeObjects(cut.meshes, complete.meshes)) << f.name << " cut to " << size;
            EXPECT_TRUE(WholeObjects(cut.animationSets, complete.animationSets))
                << f.name << " cut to " << size;
        }
        if (f.step == 1) // compressed and binary data cannot end early without notice
        {
            EXPECT_FALSE(ParseXFile(std::span(whole).first(whole.size() - 1)).Ok()) << f.name;
        }
    }
}

} // namespace
