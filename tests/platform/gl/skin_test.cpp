// Skins on the GL device: the compute pass gives the processor's vertices for the formats a skin may
// have, refuses descriptions that would read out of its tables, and draws take a set skin's vertices in
// place of the stream's only when the skin fits the stream.
#include "gl_test_support.h"

#include "platform/model/skin_info.h"

#include <cmath>

namespace
{
// Bones 0 and 1 move; vertex 2 is moved by none; vertices 3 and 4 are copies of weighted vertex 0 and 1.
std::unique_ptr<SKIN_INFO> MakeSkin(uint32_t fvf)
{
    std::vector<SKIN_BONE> bones(2);
    bones[0].vertices = {0, 1};
    bones[0].weights = {1.0f, 0.25f};
    bones[1].vertices = {1};
    bones[1].weights = {0.75f};
    return SKIN_INFO::Create(5, fvf, std::move(bones), {0, 1, 2, 0, 1});
}

std::vector<uint8_t> BindPose(uint32_t fvf)
{
    const uint32_t stride = FvfStride(fvf);
    std::vector<uint8_t> bytes(5 * size_t(stride));
    for (size_t word = 0; word < bytes.size() / 4; ++word)
    {
        // Every word a distinct float; the colour, where there is one, is opaque red, whose bits read as
        // a NaN.
        float value = 0.5f + float(word) * 0.125f;
        std::memcpy(&bytes[word * 4], &value, 4);
    }
    VERTEX_LAYOUT layout;
    DescribeFvf(fvf, layout);
    if (layout.diffuse >= 0)
        for (uint32_t v = 0; v < 5; ++v)
        {
            const COLOR red = 0xFFFF0000;
            std::memcpy(&bytes[v * stride + uint32_t(layout.diffuse)], &red, 4);
        }
    return bytes;
}

const MATRIX BONES[2] = {MatrixMultiply(MatrixRotationY(0.5f), MatrixTranslation(1, 2, 3)),
                         MatrixMultiply(MatrixScaling(2, 1, 0.5f), MatrixTranslation(-4, 0, 1))};
// A green triangle over pixels (100 … 140, 100 … 140) in pixel coordinates, its bind pose.
struct PIXEL_VERTEX
{
    float x, y, z;
    COLOR diffuse;
};
const PIXEL_VERTEX triangle[3] = {
    {100, 100, 0.5f, 0xFF00FF00}, {140, 100, 0.5f, 0xFF00FF00}, {100, 140, 0.5f, 0xFF00FF00}};
constexpr uint32_t triangleFvf = FVF_XYZ | FVF_DIFFUSE;

// The first count vertices of the triangle, all on one bone.
std::unique_ptr<SKIN_INFO> OneBoneSkin(uint32_t count)
{
    std::vector<SKIN_BONE> bones(1);
    for (uint32_t v = 0; v < count; ++v)
    {
        bones[0].vertices.push_back(v);
        bones[0].weights.push_back(1);
    }
    return SKIN_INFO::Create(count, triangleFvf, std::move(bones));
}

std::unique_ptr<VERTEX_BUFFER> TriangleBuffer(DEVICE& device)
{
    auto buffer = device.CreateVertexBuffer(sizeof triangle, USAGE::STATIC);
    std::memcpy(buffer->Lock(0, 0, LOCK_NONE), triangle, sizeof triangle);
    buffer->Unlock();
    return buffer;
}
} // namespace

TEST(GlSkin, GivesTheProcessorsVerticesInEveryFormat)
{
    const GPU_SKINNING_ON onTheCard;
    DEVICE& device = TestDevice();
    for (uint32_t fvf : {FVF_XYZ | FVF_NORMAL | FVF_TEX1, FVF_XYZ | FVF_DIFFUSE | FVF_TEX1,
                         FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX2, uint32_t(FVF_XYZ)})
    {
        SCOPED_TRACE("format " + std::to_string(fvf));
        std::unique_ptr<SKIN_INFO> info = MakeSkin(fvf);
        ASSERT_NE(info, nullptr);
        const std::vector<uint8_t> bindPose = BindPose(fvf);
        std::vector<uint8_t> expected(bindPose.size());
        ASSERT_EQ(info->UpdateSkinnedMesh(BONES, bindPose.data(), expected.data(), SKINNING::PLAIN),
                  RESULT_OK);

        std::unique_ptr<SKIN_OBJECT> skin = device.CreateSkin(info->Describe(bindPose.data()));
        ASSERT_NE(skin, nullptr);
        std::vector<uint8_t> actual;
        EXPECT_FALSE(skin->ReadVertices(actual)) << "nothing before the first update";
        ASSERT_EQ(skin->Update(BONES), RESULT_OK);
        ASSERT_TRUE(skin->ReadVertices(actual));
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t word = 0; word < expected.size() / 4; ++word)
        {
            uint32_t a, e;
            std::memcpy(&a, &actual[word * 4], 4);
            std::memcpy(&e, &expected[word * 4], 4);
            if (a == e) continue;
            float fa, fe;
            std::memcpy(&fa, &a, 4);
            std::memcpy(&fe, &e, 4);
            EXPECT_NEAR(fa, fe, 1e-5f * (1 + std::fabs(fe))) << "word " << word;
        }
    }
}

TEST(GlSkin, RefusesDescriptionsThatReachPastTheirTables)
{
    const GPU_SKINNING_ON onTheCard;
    DEVICE& device = TestDevice();
    std::unique_ptr<SKIN_INFO> info = MakeSkin(FVF_XYZ | FVF_NORMAL | FVF_TEX1);
    const std::vector<uint8_t> bindPose = BindPose(FVF_XYZ | FVF_NORMAL | FVF_TEX1);
    const SKIN_DESCRIPTION good = info->Describe(bindPose.data());
    ASSERT_NE(device.CreateSkin(good), nullptr);

    const uint32_t pastWeighted[5] = {0, 1, 2, 3, 1}; // only three weighted vertices
    const uint32_t backwards[4] = {0, 2, 1, 3};
    const SKIN_INFLUENCE pastBones[3] = {{0, 1}, {0, 0.25f}, {2, 0.75f}};
    struct
    {
        const char* what;
        void (*spoil)(SKIN_DESCRIPTION&, const uint32_t*, const uint32_t*, const SKIN_INFLUENCE*);
    } cases[] = {
        {"no vertices", [](SKIN_DESCRIPTION& d, auto, auto, auto) { d.vertices = nullptr; }},
        {"stride not whole words", [](SKIN_DESCRIPTION& d, auto, auto, auto) { d.stride = 30; }},
        {"position past the stride", [](SKIN_DESCRIPTION& d, auto, auto, auto) { d.position = 24; }},
        {"normal past the stride", [](SKIN_DESCRIPTION& d, auto, auto, auto) { d.normal = 28; }},
        {"copy of a vertex past the weighted ones",
         [](SKIN_DESCRIPTION& d, const uint32_t* s, auto, auto) { d.sourceOf = s; }},
        {"influence ranges running backwards",
         [](SKIN_DESCRIPTION& d, auto, const uint32_t* f, auto) { d.firstInfluence = f; }},
        {"more bones than one update takes",
         [](SKIN_DESCRIPTION& d, auto, auto, auto) { d.boneCount = 1u << 20; }},
        {"bone past the bone count",
         [](SKIN_DESCRIPTION& d, auto, auto, const SKIN_INFLUENCE* i) { d.influences = i; }},
    };
    for (const auto& c : cases)
    {
        SKIN_DESCRIPTION d = good;
        c.spoil(d, pastWeighted, backwards, pastBones);
        EXPECT_EQ(device.CreateSkin(d), nullptr) << c.what;
    }
}

TEST(GlSkin, DrawsTakeTheSetSkinsVerticesWhenItFitsTheStream)
{
    const GPU_SKINNING_ON onTheCard;
    DEVICE& device = TestDevice();
    ASSERT_EQ(BeginPixelScene(device), RESULT_OK);
    // The one bone moves the triangle 300 pixels right.
    std::unique_ptr<SKIN_INFO> info = OneBoneSkin(3);
    std::unique_ptr<SKIN_INFO> smallInfo = OneBoneSkin(2);
    const uint32_t before = device.LiveResources();
    std::unique_ptr<SKIN_OBJECT> skin = device.CreateSkin(info->Describe(triangle));
    std::unique_ptr<SKIN_OBJECT> small = device.CreateSkin(smallInfo->Describe(triangle));
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(device.LiveResources(), before + 2);
    const MATRIX right = MatrixTranslation(300, 0, 0);
    ASSERT_EQ(skin->Update(&right), RESULT_OK);
    ASSERT_EQ(small->Update(&right), RESULT_OK);

    auto buffer = TriangleBuffer(device);
    auto draw = [&](SKIN_OBJECT* set)
    {
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device.SetSkin(set);
        device.SetFVF(triangleFvf);
        device.SetStreamSource(buffer.get(), 0, sizeof(PIXEL_VERTEX));
        EXPECT_EQ(device.DrawPrimitive(PRIMITIVE::TRIANGLELIST, 0, 1), RESULT_OK);
        device.SetSkin(nullptr);
        PIXELS p = Read(device);
        return std::make_pair(p.At(105, 105), p.At(405, 105));
    };
    EXPECT_EQ(draw(skin.get()), std::make_pair(COLOR(0xFF000000), COLOR(0xFF00FF00)));
    EXPECT_EQ(draw(small.get()), std::make_pair(COLOR(0xFF00FF00), COLOR(0xFF000000))) << "the stream as is";
    EXPECT_EQ(draw(nullptr), std::make_pair(COLOR(0xFF00FF00), COLOR(0xFF000000)));

    // A skin destroyed while set leaves the device drawing the stream.
    device.SetSkin(skin.get());
    skin.reset();
    device.Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device.DrawPrimitive(PRIMITIVE::TRIANGLELIST, 0, 1), RESULT_OK);
    EXPECT_EQ(Read(device).At(105, 105), COLOR(0xFF00FF00));
    small.reset();
    EXPECT_EQ(device.LiveResources(), before + 1); // the vertex buffer
    device.EndScene();
}

TEST(GlSkin, AResultTheRingHasMovedPastIsNeitherReadNorDrawn)
{
    const GPU_SKINNING_ON onTheCard;
    DEVICE& device = TestDevice();
    ASSERT_EQ(BeginPixelScene(device), RESULT_OK);
    std::unique_ptr<SKIN_INFO> info = OneBoneSkin(3);
    std::unique_ptr<SKIN_OBJECT> skin = device.CreateSkin(info->Describe(triangle));
    ASSERT_NE(skin, nullptr);
    const MATRIX right = MatrixTranslation(300, 0, 0);
    ASSERT_EQ(skin->Update(&right), RESULT_OK);

    // A large skin of no bones updated until the ring the results share has gone round.
    const uint32_t wideFvf = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX2;
    std::unique_ptr<SKIN_INFO> wideInfo = SKIN_INFO::Create(60000, wideFvf, {});
    const std::vector<uint8_t> wideVertices(60000 * size_t(FvfStride(wideFvf)), 0);
    std::unique_ptr<SKIN_OBJECT> wide = device.CreateSkin(wideInfo->Describe(wideVertices.data()));
    ASSERT_NE(wide, nullptr);
    std::vector<uint8_t> read;
    int updates = 0;
    while (skin->ReadVertices(read) && updates < 100)
    {
        ASSERT_EQ(wide->Update(nullptr), RESULT_OK);
        ++updates;
    }
    ASSERT_LT(updates, 100) << "the ring never went round";
    EXPECT_TRUE(wide->ReadVertices(read));
    EXPECT_EQ(read, wideVertices);

    auto buffer = TriangleBuffer(device);
    device.SetSkin(skin.get());
    device.SetFVF(triangleFvf);
    device.SetStreamSource(buffer.get(), 0, sizeof(PIXEL_VERTEX));
    EXPECT_EQ(device.DrawPrimitive(PRIMITIVE::TRIANGLELIST, 0, 1), RESULT_OK);
    device.SetSkin(nullptr);
    const PIXELS p = Read(device);
    EXPECT_EQ(p.At(105, 105), COLOR(0xFF00FF00)) << "the stream as it is";
    EXPECT_EQ(p.At(405, 105), COLOR(0xFF000000));
    device.EndScene();
}
