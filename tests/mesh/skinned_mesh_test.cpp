#include "mesh/skinned_mesh.h"

#include "recording_device.h"
#include "tests/platform/model/model_fixtures.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
constexpr float HALF_SQRT2 = 0.70710678f;

class SkinnedMeshTest : public ::testing::Test
{
  protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        return scratch.Write(name, {text.begin(), text.end()});
    }

    // Loads the arm and finds its one skinned container.
    void LoadArm()
    {
        arm.Load(Write("arm.x", model_fixtures::ArmX()), &device);
        ASSERT_NE(arm.rootFrame, nullptr);
        container = static_cast<SKIN_CONTAINER*>(arm.FindFrame("Arm")->meshContainer);
        ASSERT_NE(container, nullptr);
        ASSERT_NE(container->skinInfo, nullptr);
    }

    // Puts the named set on track 0 at its start, as a unit selects its animation.
    static void SelectSet(ANIMATION_CONTROLLER& controller, const std::string& name)
    {
        for (uint32_t i = 0; i < controller.GetMaxNumAnimationSets(); ++i)
        {
            std::shared_ptr<const ANIMATION_SET> set = controller.GetAnimationSet(i);
            if (set && set->GetName() == name)
            {
                controller.SetTrackAnimationSet(0, set);
                controller.SetTrackPosition(0, 0.0);
                controller.ResetTime();
            }
        }
    }

    // Position of a vertex of the skinned copy after the last Draw.
    VECTOR3 SkinnedVertex(uint32_t index) const
    {
        TRIMESH& mesh = *container->meshData;
        VECTOR3 p;
        std::memcpy(&p,
                    static_cast<const uint8_t*>(mesh.LockVertexBuffer(LOCK_READONLY)) +
                        index * mesh.BytesPerVertex(),
                    sizeof(p));
        mesh.UnlockVertexBuffer();
        return p;
    }

    SCRATCH_FOLDER scratch;
    RECORDING_DEVICE device;
    SKINNED_MESH arm;
    SKIN_CONTAINER* container = nullptr;
};

void ExpectNear(const VECTOR3& actual, const VECTOR3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
} // namespace

TEST_F(SkinnedMeshTest, ArmCarriesItsSetsPeriodsFramesAndBones)
{
    LoadArm();
    const float periods[] = {1.0f, 0.5f, 2.0f, 1.5f, 0.25f}; // "Die", "Attack", "Run", "Walk", "Still"
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(arm.AnimationPeriod(i), periods[i]) << "set " << i;
    EXPECT_EQ(arm.AnimationPeriod(5), 0.0f);
    EXPECT_EQ(arm.AnimationPeriod(-1), 0.0f);

    EXPECT_NE(arm.FindFrame("Staff"), nullptr);
    EXPECT_EQ(arm.FindFrame("Elbow"), nullptr);
    EXPECT_EQ(arm.FindFrame(""), nullptr);

    ASSERT_EQ(container->boneMatrixPointers.size(), 2u);
    EXPECT_EQ(container->boneMatrixPointers[0], &arm.FindFrame("Upper")->combined);
    EXPECT_EQ(container->boneMatrixPointers[1], &arm.FindFrame("Lower")->combined);
    EXPECT_EQ(container->boneOffsets[1], MatrixTranslation(-1, 0, 0));
    EXPECT_NE(container->meshData, container->bindPoseMesh); // skinned into a copy
    EXPECT_EQ(container->attributeCount, 1u);
    ASSERT_EQ(container->textures.size(), 1u);
    EXPECT_EQ(container->textures[0], nullptr); // "Media/units/arm.png" does not exist here
}

// Vertex 2 hangs on "Lower", one unit out from its joint at (1, 0, 0); each set moves it its own way.
TEST_F(SkinnedMeshTest, VertexOnAnimatedBoneLandsWhereTheKeysPutIt)
{
    LoadArm();
    struct CASE
    {
        const char* set;
        float seconds;
        VECTOR3 vertex2;
    };
    const CASE cases[] = {
        {"Still", 0.1f, {2, 0, 0}},
        {"Attack", 0.25f, {1 + HALF_SQRT2, HALF_SQRT2, 0}}, // rotation keys, spherical in between
        {"Attack", 0.49999f, {1, 1, 0}},                    // translation from the frame
        {"Attack", 0.5f, {2, 0, 0}},                        // the period wraps to the start
        {"Attack", 0.75f, {1 + HALF_SQRT2, HALF_SQRT2, 0}}, // and loops
        {"Die", 0.5f, {1 + HALF_SQRT2, -HALF_SQRT2, 0}},
        {"Run", 1.0f, {1 + HALF_SQRT2, HALF_SQRT2, 0}}, // matrix keys
        {"Walk", 0.75f, {4, 0, 0}},                     // linear scale 2 and translation (2, 0, 0)
    };
    const MATRIX world = MatrixTranslation(10, 0, 0);
    for (const CASE& c : cases)
    {
        std::unique_ptr<ANIMATION_CONTROLLER> unit = arm.CloneController();
        ASSERT_NE(unit, nullptr);
        SelectSet(*unit, c.set);
        arm.Animate(world, unit.get(), c.seconds);
        arm.Draw();
        std::string what = std::string(c.set) + " at " + std::to_string(c.seconds);
        ExpectNear(SkinnedVertex(2), c.vertex2 + VECTOR3(10, 0, 0), what);
        ExpectNear(SkinnedVertex(3), {10, 1, 0}, what); // on "Upper", which no set moves
        EXPECT_NEAR(unit->GetTime(), c.seconds, 1e-6) << what;
    }
}

TEST_F(SkinnedMeshTest, UnitsWithDifferentSetsDrawInDifferentPoses)
{
    LoadArm();
    std::unique_ptr<ANIMATION_CONTROLLER> attacker = arm.CloneController(), walker = arm.CloneController();
    SelectSet(*attacker, "Attack");
    SelectSet(*walker, "Walk");

    const VECTOR3 attacking(1 + HALF_SQRT2, HALF_SQRT2, 0);
    arm.Animate(MatrixIdentity(), attacker.get(), 0.25f);
    arm.Draw();
    ExpectNear(SkinnedVertex(2), attacking, "attacker");
    // The staff's world position is the translation row of its combined matrix.
    const MATRIX& staff = arm.FindFrame("Staff")->combined;
    ExpectNear({staff[3][0], staff[3][1], staff[3][2]}, attacking, "staff");

    arm.Animate(MatrixIdentity(), walker.get(), 0.75f);
    arm.Draw();
    ExpectNear(SkinnedVertex(2), {4, 0, 0}, "walker");

    // Zero seconds poses at the controller's current time and leaves it there.
    arm.Animate(MatrixIdentity(), attacker.get(), 0.0f);
    arm.Draw();
    ExpectNear(SkinnedVertex(2), attacking, "attacker again");
    EXPECT_DOUBLE_EQ(attacker->GetTime(), 0.25);

    // Without a controller the frames keep the last pose.
    arm.Animate(MatrixTranslation(0, 5, 0), nullptr, 1.0f);
    arm.Draw();
    ExpectNear(SkinnedVertex(2), attacking + VECTOR3(0, 5, 0), "no controller");
}

TEST_F(SkinnedMeshTest, DrawSkinsEachMaterialRangeOnce)
{
    LoadArm();
    arm.Animate(MatrixIdentity(), nullptr, 0);
    arm.Draw();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].primitiveCount, 2u);
    EXPECT_FLOAT_EQ(device.draws[0].material.diffuse.r, 1.0f);
}

// Poses queued wait in the container's batch, each in its own copy of the vertices, and are drawn in one
// draw per material; a full batch draws itself before it takes the next pose.
TEST_F(SkinnedMeshTest, QueuedPosesDrawTogetherOncePerMaterial)
{
    LoadArm();
    ASSERT_NE(container->batch, nullptr);
    const uint32_t vertices = container->meshData->VertexCount(),
                   stride = container->meshData->BytesPerVertex();
    auto queueAt = [&](float x)
    {
        arm.Animate(MatrixTranslation(x, 0, 0), nullptr, 0);
        arm.Queue();
    };
    for (int unit = 0; unit < 3; ++unit)
        queueAt(float(unit));
    EXPECT_TRUE(device.draws.empty());
    arm.DrawQueued();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].primitiveCount, 3 * 2u);
    // Vertex 2 hangs on "Lower" at (2, 0, 0) in the file's pose, vertex 3 on "Upper" at (0, 1, 0).
    const auto* bytes = static_cast<const uint8_t*>(device.draws[0].stream->Lock(0, 0, LOCK_READONLY));
    ASSERT_NE(bytes, nullptr);
    for (uint32_t unit = 0; unit < 3; ++unit)
    {
        VECTOR3 lower, upper;
        std::memcpy(&lower, bytes + (unit * vertices + 2) * stride, sizeof lower);
        std::memcpy(&upper, bytes + (unit * vertices + 3) * stride, sizeof upper);
        ExpectNear(lower, {2.0f + float(unit), 0, 0}, "unit " + std::to_string(unit));
        ExpectNear(upper, {float(unit), 1, 0}, "unit " + std::to_string(unit));
    }
    device.draws[0].stream->Unlock();
    arm.DrawQueued();
    EXPECT_EQ(device.draws.size(), 1u); // nothing left queued

    // As many copies as 16-bit indices reach.
    const uint32_t holds = 65536 / vertices;
    for (uint32_t unit = 0; unit <= holds; ++unit)
        queueAt(0);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].primitiveCount, holds * 2);
    arm.DrawQueued();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[2].primitiveCount, 2u);
}

TEST_F(SkinnedMeshTest, UnloadableFilesLeaveTheMeshEmpty)
{
    std::string arm = model_fixtures::ArmX();
    auto replaced = [&](const std::string& from, const std::string& to)
    {
        std::string text = arm;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string files[] = {
        scratch.Path("none.x"),
        Write("cut.x", arm.substr(0, arm.size() / 2)),
        Write("bone.x", replaced("SkinWeights { \"Lower\"", "SkinWeights { \"Elbow\"")), // no such frame
        Write("weights.x", replaced("\"Lower\"; 1; 2;", "\"Lower\"; 1; 7;")),            // past the vertices
        Write("count.x", replaced("  4;\n  0;0;0;,", "  5;\n  0;0;0;,")), // fewer vertices than said
        VARDEK_FIXTURES "/x/malformed_skinweights_oob.x",
    };
    for (const std::string& file : files)
    {
        SKINNED_MESH mesh;
        mesh.Load(file, &device);
        EXPECT_EQ(mesh.rootFrame, nullptr) << file;
        EXPECT_EQ(mesh.controller, nullptr) << file;
        EXPECT_EQ(mesh.CloneController(), nullptr);
        EXPECT_EQ(mesh.AnimationPeriod(0), 0.0f);
        EXPECT_EQ(mesh.FindFrame("Staff"), nullptr);
        mesh.Animate(MatrixIdentity(), nullptr, 1.0f);
        mesh.Draw();
    }
    EXPECT_TRUE(device.draws.empty());
}

// Every cut of the arm, and every digit of it turned into a 9 (counts and indices too large), either loads
// whole or leaves the mesh empty; what loads animates and draws.
TEST_F(SkinnedMeshTest, DamagedArmLoadsWholeOrNotAtAll)
{
    const std::string arm = model_fixtures::ArmX();
    std::vector<std::string> damaged;
    for (size_t cut = 0; cut < arm.size(); cut += 23)
        damaged.push_back(arm.substr(0, cut));
    for (size_t i = 0; i < arm.size(); ++i)
        if (arm[i] >= '0' && arm[i] <= '8')
        {
            damaged.push_back(arm);
            damaged.back()[i] = '9';
        }
    const std::string path = scratch.Path("damaged.x");
    for (const std::string& text : damaged)
    {
        Write("damaged.x", text);
        SKINNED_MESH mesh;
        mesh.Load(path, &device);
        if (!mesh.rootFrame)
        {
            ASSERT_EQ(mesh.controller, nullptr) << text;
            continue;
        }
        std::unique_ptr<ANIMATION_CONTROLLER> unit = mesh.CloneController();
        for (int set = 0; set < 5; ++set)
        {
            if (unit) unit->SetTrackAnimationSet(0, unit->GetAnimationSet(uint32_t(set)));
            mesh.Animate(MatrixIdentity(), unit.get(), 0.3f);
            mesh.Draw();
        }
    }
}

TEST_F(SkinnedMeshTest, RealCharacterAnimatesAndSkins)
{
    SKINNED_MESH wuson;
    wuson.Load(VARDEK_FIXTURES "/x/Testwuson.X", &device);
    ASSERT_NE(wuson.rootFrame, nullptr);
    ASSERT_NE(wuson.controller, nullptr);
    EXPECT_EQ(wuson.controller->GetNumAnimationSets(), 3u);
    EXPECT_GT(wuson.AnimationPeriod(0), 0.0f);

    SKIN_CONTAINER* body = static_cast<SKIN_CONTAINER*>(wuson.FindFrame("Wuson")->meshContainer);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->skinInfo, nullptr);
    EXPECT_EQ(body->skinInfo->GetNumBones(), 37u);

    std::unique_ptr<ANIMATION_CONTROLLER> unit = wuson.CloneController();
    wuson.Animate(MatrixIdentity(), unit.get(), 0.3f);
    wuson.Draw();
    // Every skinned vertex stays near the character (about two units tall), none flung away or left NaN.
    TRIMESH& skinned = *body->meshData;
    const auto* bytes = static_cast<const uint8_t*>(skinned.LockVertexBuffer(LOCK_READONLY));
    for (uint32_t i = 0; i < skinned.VertexCount(); ++i)
    {
        VECTOR3 p;
        std::memcpy(&p, bytes + i * skinned.BytesPerVertex(), sizeof(p));
        ASSERT_LT(Vec3Length(p), 5.0f) << "vertex " << i;
    }
    skinned.UnlockVertexBuffer();
}

TEST_F(SkinnedMeshTest, UnitMeshesLoadInTypeOrderAndRelease)
{
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path(""));
    std::filesystem::create_directories("Media/units");
    Write("Media/units/1.x", model_fixtures::ArmX());
    Write("Media/units/3.x", model_fixtures::ArmX());

    LoadUnitMeshes(&device);
    ASSERT_EQ(unitMeshes.size(), 3u);
    EXPECT_NE(unitMeshes[0]->rootFrame, nullptr);
    EXPECT_EQ(unitMeshes[1]->rootFrame, nullptr); // "Media/units/2.x" is missing
    EXPECT_NE(unitMeshes[2]->FindFrame("Staff"), nullptr);
    ReleaseUnitMeshes();
    EXPECT_TRUE(unitMeshes.empty());
    std::filesystem::current_path(previous);
}

// The unit meshes the game ships carry what the units rely on: the sets at the indices they write (0 the
// death, 1 the attack, 2 the run, 4 standing) under the names they look up, every bone on a frame, and the
// magician's "Staff".
TEST_F(SkinnedMeshTest, ShippedUnitMeshesCarryTheSetsAndFramesUnitsUse)
{
    for (const char* file : {"1.x", "2.x", "3.x"})
    {
        SKINNED_MESH unit;
        unit.Load(std::string(VARDEK_MEDIA "/units/") + file, &device);
        ASSERT_NE(unit.rootFrame, nullptr) << file; // loaded, bones complete
        ASSERT_NE(unit.controller, nullptr) << file;
        const std::pair<uint32_t, const char*> sets[] = {{0, "Die"}, {1, "Attack"}, {2, "Run"}, {4, "Still"}};
        for (auto [index, name] : sets)
        {
            std::shared_ptr<const ANIMATION_SET> set = unit.controller->GetAnimationSet(index);
            ASSERT_NE(set, nullptr) << file << " set " << index;
            EXPECT_EQ(set->GetName(), name) << file;
        }
        EXPECT_GT(unit.AnimationPeriod(0), 0.05f) << file; // the dead unit sinks after period − 0.05
        EXPECT_GT(unit.AnimationPeriod(1), 0.0f) << file;
    }
    SKINNED_MESH magician;
    magician.Load(VARDEK_MEDIA "/units/3.x", &device);
    EXPECT_NE(magician.FindFrame("Staff"), nullptr);
}

// The vector skinning loop gives the vertices the plain loop gives, on the shipped units and on a
// character whose vertices blend several bones, in every animation at several times, under a world
// matrix as a unit's.
TEST_F(SkinnedMeshTest, VectorSkinningMatchesThePlainLoopOnRealMeshes)
{
    const std::string files[] = {VARDEK_MEDIA "/units/1.x", VARDEK_MEDIA "/units/2.x",
                                 VARDEK_MEDIA "/units/3.x", VARDEK_FIXTURES "/x/Testwuson.X"};
    const MATRIX world = MatrixMultiply(MatrixScaling(0.2f, 0.2f, 0.2f),
                                        MatrixMultiply(MatrixRotationY(2.1f), MatrixTranslation(75, 3, -40)));
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        SKINNED_MESH mesh;
        mesh.Load(file, &device);
        ASSERT_NE(mesh.rootFrame, nullptr);
        std::vector<SKIN_CONTAINER*> skinned;
        std::vector<BONE_FRAME*> frames = {mesh.rootFrame};
        for (size_t i = 0; i < frames.size(); ++i)
        {
            for (FRAME* f : {frames[i]->frameSibling, frames[i]->frameFirstChild})
                if (f) frames.push_back(static_cast<BONE_FRAME*>(f));
            auto* container = static_cast<SKIN_CONTAINER*>(frames[i]->meshContainer);
            if (container && container->skinInfo) skinned.push_back(container);
        }
        ASSERT_FALSE(skinned.empty());
        std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
        ASSERT_NE(controller, nullptr);
        for (uint32_t set = 0; set < controller->GetNumAnimationSets(); ++set)
            for (double time : {0.0, 0.37, 1.1})
            {
                controller->SetTrackAnimationSet(0, controller->GetAnimationSet(set));
                controller->SetTrackPosition(0, time);
                mesh.Animate(world, controller.get(), 0.0f);
                for (SKIN_CONTAINER* container : skinned)
                {
                    for (size_t i = 0; i < container->boneMatrices.size(); ++i)
                        container->boneMatrices[i] =
                            MatrixMultiply(container->boneOffsets[i], *container->boneMatrixPointers[i]);
                    const TRIMESH& bindPose = *container->bindPoseMesh;
                    const auto* source =
                        static_cast<const uint8_t*>(container->bindPoseMesh->LockVertexBuffer(LOCK_READONLY));
                    const size_t bytes = size_t(bindPose.VertexCount()) * bindPose.BytesPerVertex();
                    std::vector<uint8_t> plain(bytes), vector(bytes);
                    const SKIN_INFO& skin = *container->skinInfo;
                    ASSERT_EQ(skin.UpdateSkinnedMesh(container->boneMatrices.data(), source, plain.data(),
                                                     SKINNING::PLAIN),
                              RESULT_OK);
                    RESULT vectorResult = skin.UpdateSkinnedMesh(container->boneMatrices.data(), source,
                                                                 vector.data(), SKINNING::VECTOR);
                    if (!SkinningAvailable(SKINNING::VECTOR))
                    {
                        EXPECT_EQ(vectorResult, RESULT_FAIL);
                        return;
                    }
                    ASSERT_EQ(vectorResult, RESULT_OK);
                    int mismatches = 0;
                    for (size_t offset = 0; offset < bytes && mismatches < 5; offset += 4)
                    {
                        float p, v;
                        std::memcpy(&p, plain.data() + offset, 4);
                        std::memcpy(&v, vector.data() + offset, 4);
                        // World coordinates reach 100: a few units in the last place of that.
                        if (std::fabs(p - v) > 2e-5f * (1 + std::fabs(p)))
                        {
                            ++mismatches;
                            ADD_FAILURE()
                                << "set " << set << " at " << time << ": vertex "
                                << offset / bindPose.BytesPerVertex() << " float "
                                << offset % bindPose.BytesPerVertex() / 4 << ": " << v << " for " << p;
                        }
                    }
                }
            }
    }
}
