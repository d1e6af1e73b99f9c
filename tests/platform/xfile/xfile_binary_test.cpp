// The binary and MSZIP-compressed forms of .x files: they must give exactly what the text form gives, and
// damaged token streams or compressed blocks are refused with their byte offset.
#include "x_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

const char* const SKINNED_TEXT = R"(xof 0303txt 0032
template Vector { <3d82ab5e-62da-11cf-ab39-0020af71e433> FLOAT x; FLOAT y; FLOAT z; }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }
  Mesh Plate {
    4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
    1; 4;0,1,2,3;;
    MeshMaterialList { 1; 1; 0;; Material Gold { 1;0.8;0;1;; 20; 1;1;1;; 0;0;0;; TextureFilename { "gold.png"; } } }
    XSkinMeshHeader { 1; 2; 1; }
    SkinWeights { "Root"; 2; 1,3; 0.25,0.75; 1,0,0,0, 0,1,0,0, 0,0,1,0, -5,-6,-7,1;; }
  }
}
AnimTicksPerSecond { 60; }
AnimationSet Spin { Animation { { Root } AnimationKey { 0; 1; 10;4;0.5,0.5,0.5,0.5;;; } } }
)";

X_BINARY_WRITER SkinnedBinary(bool doubles)
{
    X_BINARY_WRITER x(doubles);
    // template Vector { <guid> FLOAT x; FLOAT y; FLOAT z; }
    x.Token(31).Name("Vector").Open().Token(5);
    x.bytes.insert(x.bytes.end(), 16, 0xab);
    for (const char* member : {"x", "y", "z"})
        x.Token(42).Name(member).Token(20);
    x.Close();
    x.Name("Frame").Name("Root").Open();
    x.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}).Close();
    x.Name("Mesh").Name("Plate").Open().Integers({4}).Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    x.Integers({1, 4, 0, 1, 2, 3});
    x.Name("MeshMaterialList").Open().Integers({1, 1, 0});
    x.Name("Material").Name("Gold").Open().Floats({1, 0.8, 0, 1, 20, 1, 1, 1, 0, 0, 0});
    x.Name("TextureFilename").Open().String("gold.png").Close().Close().Close();
    x.Name("XSkinMeshHeader").Open().Integers({1, 2, 1}).Close();
    x.Name("SkinWeights").Open().String("Root").Integers({2, 1, 3});
    x.Floats({0.25, 0.75, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -6, -7, 1}).Close();
    x.Close().Close();
    x.Name("AnimTicksPerSecond").Open().Integers({60}).Close();
    x.Name("AnimationSet").Name("Spin").Open().Name("Animation").Open().Open().Name("Root").Close();
    x.Name("AnimationKey").Open().Integers({0, 1, 10, 4}).Floats({0.5, 0.5, 0.5, 0.5}).Close();
    x.Close().Close();
    return x;
}

void ExpectSameFile(const X_FILE& a, const X_FILE& b)
{
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i)
        ExpectSameFrames(a.frames[i], b.frames[i]);
    EXPECT_EQ(a.ticksPerSecond, b.ticksPerSecond);
    ASSERT_EQ(a.animationSets.size(), b.animationSets.size());
    for (size_t s = 0; s < a.animationSets.size(); ++s)
    {
        const X_ANIMATION_SET &setA = a.animationSets[s], &setB = b.animationSets[s];
        EXPECT_EQ(setA.name, setB.name);
        ASSERT_EQ(setA.animations.size(), setB.animations.size());
        for (size_t i = 0; i < setA.animations.size(); ++i)
        {
            EXPECT_EQ(setA.animations[i].frameName, setB.animations[i].frameName);
            ASSERT_EQ(setA.animations[i].rotationKeys.size(), setB.animations[i].rotationKeys.size());
            for (size_t k = 0; k < setA.animations[i].rotationKeys.size(); ++k)
            {
                EXPECT_EQ(setA.animations[i].rotationKeys[k].tick, setB.animations[i].rotationKeys[k].tick);
                EXPECT_EQ(setA.animations[i].rotationKeys[k].rotation,
                          setB.animations[i].rotationKeys[k].rotation);
            }
        }
    }
}

TEST(XFileBinary, GivesWhatTheTextFormGives)
{
    const X_READ_RESULT text = ParseXFile(Bytes(SKINNED_TEXT));
    ASSERT_TRUE(text.Ok()) << text.error;
    ASSERT_EQ(text.file.frames.size(), 1u);
    ASSERT_EQ(text.file.frames[0].meshes.size(), 1u);
    EXPECT_EQ(text.file.frames[0].meshes[0].skinWeights.size(), 1u);
    for (bool doubles : {false, true})
    {
        const X_READ_RESULT binary = ParseXFile(SkinnedBinary(doubles).bytes);
        ASSERT_TRUE(binary.Ok()) << binary.error;
        ExpectSameFile(binary.file, text.file);
    }
}

TEST(XFileCompressed, GivesWhatTheUncompressedFileGives)
{
    // Small blocks, so that later blocks must reach back into their predecessor through the dictionary.
    const std::vector<uint8_t> binary = SkinnedBinary(false).bytes;
    const X_READ_RESULT text = ParseXFile(Bytes(SKINNED_TEXT));
    for (size_t blockSize : {size_t(40), size_t(32768)})
    {
        const X_READ_RESULT fromText = ParseXFile(CompressMsZip(Bytes(SKINNED_TEXT), blockSize));
        ASSERT_TRUE(fromText.Ok()) << fromText.error;
        ExpectSameFile(fromText.file, text.file);
        const X_READ_RESULT fromBinary = ParseXFile(CompressMsZip(binary, blockSize));
        ASSERT_TRUE(fromBinary.Ok()) << fromBinary.error;
        ExpectSameFile(fromBinary.file, text.file);
    }
}

TEST(XFileBinary, RefusesDamagedTokenStreams)
{
    const auto objectWith = [](auto fill)
    {
        X_BINARY_WRITER x;
        fill(x);
        return x.bytes;
    };
    const struct
    {
        std::vector<uint8_t> file;
        const char* error;
    } cases[] = {
        {objectWith([](X_BINARY_WRITER& x) { x.Token(6).Dword(100).Dword(1); }),
         "byte 16: list of 100 numbers runs past the end of the file"},
        {objectWith([](X_BINARY_WRITER& x) { x.Token(6).Dword(0x40000001); }),
         "byte 16: list of 1073741825 numbers runs past the end of the file"},
        {objectWith([](X_BINARY_WRITER& x) { x.Token(1).Dword(50); }),
         "byte 16: name or string of 50 bytes runs past the end of the file"},
        {objectWith([](X_BINARY_WRITER& x) { x.Token(99); }), "byte 16: unknown binary token 99"},
        {objectWith([](X_BINARY_WRITER& x) { x.bytes.push_back(1); }),
         "byte 16: token runs past the end of the file"},
        {objectWith([](X_BINARY_WRITER& x) { x.Token(3).Token(0); }),
         "byte 16: token runs past the end of the file"},
        {objectWith([](X_BINARY_WRITER& x) { x.Name("Frame").Open().Token(5).Dword(0); }),
         "byte 29: GUID runs past the end of the file"},
        {objectWith([](X_BINARY_WRITER& x) { x.Name("AnimTicksPerSecond").Open().Floats({30}).Close(); }),
         "byte 16: AnimTicksPerSecond: ticks per second is not a 32-bit unsigned integer"},
        {objectWith([](X_BINARY_WRITER& x) { x.Name("Frame").Open().Floats({1}); }),
         "byte 16: Frame not closed before the end of the file"},
        {objectWith(
             [](X_BINARY_WRITER& x) {
                 x.Name("Mesh").Open().Integers({1}).Floats({NAN, 0, 0}).Close();
             }),
         "byte 16: Mesh: vertex is not a finite 32-bit float"},
        {objectWith(
             [](X_BINARY_WRITER& x) {
                 x.Name("Mesh").Open().Integers({1}).Floats({0, -INFINITY, 0}).Close();
             }),
         "byte 16: Mesh: vertex is not a finite 32-bit float"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseXFile(c.file).error, c.error);
}

TEST(XFileCompressed, RefusesDamagedBlocks)
{
    const std::vector<uint8_t> good = CompressMsZip(Bytes(SKINNED_TEXT), 256);
    ASSERT_TRUE(ParseXFile(good).Ok());
    const auto damaged = [&](auto change)
    {
        std::vector<uint8_t> file = good;
        change(file);
        return file;
    };
    const struct
    {
        std::vector<uint8_t> file;
        const char* error;
    } cases[] = {
        {damaged([](auto& f) { f[24] = 'X'; }), "compressed block at byte 20: missing CK signature"},
        {damaged([](auto& f) { f[16] = 0, f[17] = 0, f[18] = 0, f[19] = 0x7f; }),
         "compressed file declares 2130706432 bytes, more than allowed or too few"},
        {damaged([](auto& f) { f[16] = 3, f[17] = 0; }),
         "compressed file declares 3 bytes, more than allowed or too few"},
        {damaged([](auto& f) { f.resize(f.size() - 10); }), "runs past the end"},
        {damaged([](auto& f) { f.resize(18); }), "compressed file ends before its size"},
        {damaged([](auto& f) { f[26] ^= 0xff, f[27] ^= 0xff, f[28] ^= 0xff; }),
         "compressed block at byte 20: damaged deflate data"},
        {damaged([](auto& f) { f[20] = 0xff, f[21] = 0xff; }),
         "compressed block at byte 20: block size 65535 does not fit the declared total"},
    };
    for (const auto& c : cases)
    {
        const std::string error = ParseXFile(c.file).error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A file whose blocks stop short of its declared size.
    std::vector<uint8_t> longer = good;
    longer[16] += 100;
    EXPECT_EQ(ParseXFile(longer).error.substr(0, 27), "compressed data ends after ");
}

} // namespace
