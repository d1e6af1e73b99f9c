#include "mesh/mesh.h"

#include "core/trace_log.h"
#include "platform/image/image_files.h"
#include "recording_device.h"
#include "tests/platform/model/model_fixtures.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <sys/stat.h>

namespace
{
constexpr float PI = 3.14159265f;

// Runs in a scratch folder as working directory, so that "Media/meshes/" resolves there.
class MeshTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path(""));
        std::filesystem::create_directories("Media/meshes");
        const uint32_t wood[4] = {0xFF804020, 0xFF804020, 0xFF804020, 0xFF804020};
        ASSERT_TRUE(WritePng("Media/meshes/wood.png", wood, 2, 2));
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    std::string Cube(int materials)
    {
        std::string x = model_fixtures::CubeX(materials);
        return scratch.Write("cube" + std::to_string(materials) + ".x", {x.begin(), x.end()});
    }

    SCRATCH_FOLDER scratch;
    std::filesystem::path previous;
    RECORDING_DEVICE device;
};

bool SameMaterial(const MATERIAL& a, const MATERIAL& b)
{
    auto same = [](const COLOR_VALUE& x, const COLOR_VALUE& y)
    { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return same(a.diffuse, b.diffuse) && same(a.ambient, b.ambient) && same(a.specular, b.specular) &&
           same(a.emissive, b.emissive) && a.power == b.power;
}

void ExpectNear(const VECTOR3& actual, const VECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
} // namespace

TEST_F(MeshTest, LoadKeepsOneMaterialAndTexturePerSubset)
{
    MESH mesh(Cube(3), &device);
    ASSERT_NE(mesh.mesh, nullptr);
    EXPECT_EQ(mesh.mesh->Fvf(), uint32_t(FVF_XYZ | FVF_NORMAL | FVF_TEX1));
    EXPECT_EQ(mesh.mesh->FaceCount(), 12u);
    ASSERT_EQ(mesh.materials.size(), 3u);
    ASSERT_EQ(mesh.textures.size(), 3u);
    EXPECT_EQ(mesh.textures[0], nullptr); // "missing.png" is not there
    EXPECT_NE(mesh.textures[1], nullptr);
    EXPECT_EQ(mesh.textures[2], nullptr); // names none
    EXPECT_FLOAT_EQ(mesh.materials[2].diffuse.r, 0.3f);
    EXPECT_FLOAT_EQ(mesh.materials[2].power, 8.0f);
    EXPECT_EQ(mesh.mesh->AttributeTable().size(), 3u);

    // A textured subset is lit with the white default material; the others with their own.
    mesh.Draw();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_TRUE(SameMaterial(device.draws[0].material, mesh.materials[0]));
    EXPECT_EQ(device.draws[0].texture, nullptr);
    EXPECT_TRUE(SameMaterial(device.draws[1].material, mesh.defaultMaterial));
    EXPECT_EQ(device.draws[1].texture, mesh.textures[1].get());
    EXPECT_TRUE(SameMaterial(device.draws[2].material, mesh.materials[2]));
    for (const RECORDING_DEVICE::DRAW& draw : device.draws)
        EXPECT_EQ(draw.primitiveCount, 4u);
}

TEST_F(MeshTest, DrawPartialDrawsTheFirstFractionOfTheSubsets)
{
    struct CASE
    {
        int subsets;
        float fraction;
        size_t drawn;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (CASE c : {CASE{3, 0.5f, 1}, CASE{4, 0.5f, 2}, CASE{3, 0.0f, 0}, CASE{3, 1.0f, 3}, CASE{4, 0.99f, 3},
                   CASE{3, 2.0f, 3}, CASE{3, -1.0f, 0}, CASE{3, nan, 0}, CASE{3, 1e30f, 3}})
    {
        MESH mesh(Cube(c.subsets), &device);
        device.draws.clear();
        mesh.DrawPartial(c.fraction);
        EXPECT_EQ(device.draws.size(), c.drawn) << c.subsets << " subsets, fraction " << c.fraction;
    }
}

// A texture name is the file's bytes: one that would leave Media/meshes/ is not looked for at all, and says
// so in the trace log; one inside that names no picture file (a FIFO, a folder) is a missing texture.
TEST_F(MeshTest, TextureNamesStayInsideTheMeshFolder)
{
    std::filesystem::create_directories("Media/meshes/sub");
    std::filesystem::create_directories("Media/meshes/folder");
    std::filesystem::copy_file("Media/meshes/wood.png", "Media/meshes/sub/wood.png");
    ASSERT_EQ(mkfifo("Media/meshes/fifo", 0600), 0);
    std::filesystem::create_directories("Media/units");
    std::filesystem::copy_file("Media/meshes/wood.png", "Media/units/skin.png");
    const struct
    {
        const char* name; // in place of material 0's "missing.png"
        bool textured;
        bool refused; // one trace line names it
    } cases[] = {
        {"sub/wood.png", true, false},
        {"fifo", false, false},
        {"folder", false, false},
        {"../units/skin.png", false, true},
        {"../../../../../../../../../../dev/zero", false, true},
        {"/dev/zero", false, true},
        {"sub/../../units/skin.png", false, true},
    };
    const std::string trace = scratch.Path("trace.txt");
    for (const auto& c : cases)
    {
        std::string x = model_fixtures::CubeX(2);
        x.replace(x.find("missing.png"), 11, c.name);
        TRACE_LOG::Open(trace.c_str());
        MESH mesh(scratch.Write("named.x", {x.begin(), x.end()}), &device);
        ASSERT_NE(mesh.mesh, nullptr) << c.name;
        ASSERT_EQ(mesh.textures.size(), 2u) << c.name;
        EXPECT_EQ(mesh.textures[0] != nullptr, c.textured) << c.name;
        EXPECT_NE(mesh.textures[1], nullptr) << c.name << ": the other material's texture still loads";
        const std::vector<uint8_t> lines = SCRATCH_FOLDER::Read(trace);
        EXPECT_EQ(std::string(lines.begin(), lines.end()),
                  c.refused ? "Refused texture name: " + std::string(c.name) + "\n" : "")
            << c.name;
    }
    TRACE_LOG::Open(""); // nothing more goes to the scratch folder
}

TEST_F(MeshTest, FailedLoadLeavesTheMeshEmpty)
{
    const std::string truncated = model_fixtures::CubeX(3).substr(0, 400);
    for (const std::string& file :
         {scratch.Path("none.x"), scratch.Write("cut.x", {truncated.begin(), truncated.end()}),
          std::string(VARDEK_FIXTURES "/x/malformed_skinweights_oob.x")})
    {
        MESH mesh(Cube(3), &device);
        EXPECT_EQ(mesh.Load(file, &device), RESULT_FAIL) << file;
        EXPECT_EQ(mesh.mesh, nullptr);
        EXPECT_TRUE(mesh.materials.empty());
        EXPECT_TRUE(mesh.textures.empty());
        device.draws.clear();
        mesh.Draw();
        mesh.DrawPartial(1);
        EXPECT_TRUE(device.draws.empty());
        MESH_INSTANCE instance;
        instance.mesh = &mesh;
        EXPECT_TRUE(BoxIsEmpty(instance.BoundingBox()));
    }
}

TEST_F(MeshTest, WorldMatrixIsScaleThenYawPitchRollThenTranslation)
{
    TRANSFORM fresh;
    EXPECT_EQ(fresh.WorldMatrix(), MatrixIdentity());

    TRANSFORM t;
    t.rotation = {0, PI / 2, 0};
    ExpectNear(Vec3TransformNormal({1, 0, 0}, t.WorldMatrix()), {0, 0, -1}); // yaw π/2: +X becomes −Z

    t.scale = {2, 1, 1};
    t.position = {5, 0, 0};
    ExpectNear(Vec3TransformCoord({1, 0, 0}, t.WorldMatrix()), {5, 0, -2});

    // (1, 1, 1) scaled to (1, 2, 3), turned by quarter turns (roll about Z, then pitch about X, then yaw
    // about Y), then moved by (4, 5, 6). By hand: a quarter roll takes (x, y, z) to (−y, x, z), a quarter
    // pitch to (x, −z, y), a quarter yaw to (z, y, −x).
    const struct
    {
        VECTOR3 rotation, expected;
    } turns[] = {
        {{PI / 2, 0, 0}, {5, 2, 8}},           // (1, 2, 3) → (1, −3, 2)
        {{PI / 2, PI / 2, 0}, {6, 2, 5}},      // → (1, −3, 2) → (2, −3, −1)
        {{PI / 2, PI / 2, PI / 2}, {5, 2, 8}}, // → (−2, 1, 3) → (−2, −3, 1) → (1, −3, 2)
    };
    for (const auto& c : turns)
    {
        TRANSFORM tilted;
        tilted.rotation = c.rotation;
        tilted.scale = {1, 2, 3};
        tilted.position = {4, 5, 6};
        ExpectNear(Vec3TransformCoord({1, 1, 1}, tilted.WorldMatrix()), c.expected);
    }
}

TEST_F(MeshTest, BoundingBoxIsTheWorldBoxOfTheVertices)
{
    MESH cube(Cube(3), &device);
    struct CASE
    {
        VECTOR3 position, rotation, scale;
        BOX expected;
    };
    for (CASE c :
         {CASE{{3, 4, 5}, {0, 0, 0}, {1, 1, 1}, {{4, 5, 6}, {2, 3, 4}}},
          CASE{{0, 0, 0}, {0, PI / 2, 0}, {2, 1, 1}, {{1, 1, 2}, {-1, -1, -2}}},
          CASE{{0, 1, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {{0.5f, 1.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}}}})
    {
        MESH_INSTANCE instance;
        instance.mesh = &cube;
        instance.position = c.position, instance.rotation = c.rotation, instance.scale = c.scale;
        BOX box = instance.BoundingBox();
        ExpectNear(box.boxMax, c.expected.boxMax);
        ExpectNear(box.boxMin, c.expected.boxMin);
    }

    MESH_INSTANCE none;
    EXPECT_TRUE(BoxIsEmpty(none.BoundingBox()));
    // Vertices with colours are not the 32-byte layout the box needs.
    MESH coloured(VARDEK_FIXTURES "/x/kwxport_test_cubewithvcolors.x", &device);
    ASSERT_NE(coloured.mesh, nullptr);
    MESH_INSTANCE instance;
    instance.mesh = &coloured;
    EXPECT_TRUE(BoxIsEmpty(instance.BoundingBox()));
}

TEST_F(MeshTest, InstanceDrawsUnderItsWorldMatrixAndResets)
{
    MESH cube(Cube(4), &device);
    MESH_INSTANCE instance;
    instance.mesh = &cube;
    instance.position = {1, 2, 3};
    instance.rotation = {0, 1, 0};
    instance.Draw();
    EXPECT_EQ(device.GetTransform(MATRIX_SLOT::WORLD), instance.WorldMatrix());
    EXPECT_EQ(device.draws.size(), 4u);
    instance.DrawPartial(0.5f);
    EXPECT_EQ(device.draws.size(), 6u);

    instance.Reset();
    EXPECT_EQ(instance.mesh, nullptr);
    EXPECT_EQ(instance.WorldMatrix(), MatrixIdentity());
    instance.Draw();
    EXPECT_EQ(device.draws.size(), 6u);
}
