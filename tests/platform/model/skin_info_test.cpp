#include "platform/model/skin_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
struct VERTEX
{
    VECTOR3 position, normal;
    VECTOR2 uv;
};
constexpr uint32_t VERTEX_FVF = FVF_XYZ | FVF_NORMAL | FVF_TEX1;

SKIN_BONE Bone(const std::string& name, std::vector<uint32_t> vertices, std::vector<float> weights)
{
    return {name, MatrixIdentity(), std::move(vertices), std::move(weights)};
}
} // namespace

TEST(SkinInfo, RefusesWeightsThatDoNotFitTheVertices)
{
    EXPECT_NE(SKIN_INFO::Create(3, VERTEX_FVF, {Bone("a", {0, 2}, {1, 1})}), nullptr);
    EXPECT_EQ(SKIN_INFO::Create(3, VERTEX_FVF, {Bone("a", {0, 3}, {1, 1})}), nullptr); // past the vertices
    EXPECT_EQ(SKIN_INFO::Create(3, VERTEX_FVF, {Bone("a", {0, 1}, {1})}), nullptr);    // counts differ
    EXPECT_EQ(SKIN_INFO::Create(3, FVF_NORMAL, {}), nullptr);                          // no position
    // Copies of two weighted vertices: weights name the weighted ones, and the map covers every vertex.
    EXPECT_NE(SKIN_INFO::Create(3, VERTEX_FVF, {Bone("a", {0, 1}, {1, 1})}, {0, 1, 0}), nullptr);
    EXPECT_EQ(SKIN_INFO::Create(3, VERTEX_FVF, {Bone("a", {0, 2}, {1, 1})}, {0, 1, 0}), nullptr);
    EXPECT_EQ(SKIN_INFO::Create(3, VERTEX_FVF, {Bone("a", {0}, {1})}, {0, 1}), nullptr);
}

// Mesh vertices 0, 2 and 3 are copies of weighted vertex 0 with normals of their own, 1 and 4 of weighted
// vertex 1. Weighted vertex 0 is listed twice by one bone and once by another, weighted vertex 1 once.
TEST(SkinInfo, CopiesOfAVertexMoveByItsWeights)
{
    std::unique_ptr<SKIN_INFO> skin = SKIN_INFO::Create(
        5, VERTEX_FVF, {Bone("Up", {0, 1, 0}, {0.25f, 1, 0.25f}), Bone("Turn", {0}, {0.5f})},
        {0, 1, 0, 0, 1});
    ASSERT_NE(skin, nullptr);
    const VERTEX source[5] = {{{1, 0, 0}, {0, 1, 0}, {0, 0}},
                              {{2, 0, 0}, {0, 1, 0}, {1, 0}},
                              {{1, 0, 0}, {1, 0, 0}, {0, 1}},
                              {{1, 0, 0}, {0, 0, 1}, {1, 1}},
                              {{2, 0, 0}, {0, 0, 1}, {0.5f, 0.5f}}};
    const MATRIX bones[2] = {MatrixTranslation(0, 10, 0), MatrixRotationZ(3.14159265f / 2)};
    // Half (1, 10, 0), half (0, 1, 0); each copy's normal half its own, half turned a quarter about Z.
    const struct
    {
        VECTOR3 position, normal;
    } expected[5] = {{{0.5f, 5.5f, 0}, {-0.5f, 0.5f, 0}},
                     {{2, 10, 0}, {0, 1, 0}},
                     {{0.5f, 5.5f, 0}, {0.5f, 0.5f, 0}},
                     {{0.5f, 5.5f, 0}, {0, 0, 1}},
                     {{2, 10, 0}, {0, 0, 1}}};
    for (SKINNING way : {SKINNING::PLAIN, SKINNING::VECTOR})
    {
        if (!SkinningAvailable(way)) continue;
        VERTEX destination[5] = {};
        ASSERT_EQ(skin->UpdateSkinnedMesh(bones, source, destination, way), RESULT_OK);
        for (int v = 0; v < 5; ++v)
        {
            EXPECT_LT(Vec3Length(destination[v].position - expected[v].position), 1e-5f) << v;
            EXPECT_LT(Vec3Length(destination[v].normal - expected[v].normal), 1e-5f) << v;
            EXPECT_EQ(destination[v].uv.x, source[v].uv.x) << v;
        }
    }
}

TEST(SkinInfo, BlendsPositionsAndNormalsThroughTheBoneMatrices)
{
    std::unique_ptr<SKIN_INFO> skin =
        SKIN_INFO::Create(3, VERTEX_FVF, {Bone("Upper", {0, 1}, {1, 0.5f}), Bone("Lower", {1}, {0.5f})});
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetNumBones(), 2u);
    EXPECT_EQ(skin->GetBoneName(1), "Lower");

    const VERTEX source[3] = {{{1, 0, 0}, {0, 1, 0}, {0.25f, 0.5f}},
                              {{2, 0, 0}, {0, 1, 0}, {0.75f, 1}},
                              {{3, 0, 0}, {0, 0, 1}, {1, 1}}}; // vertex 2: no bone moves it
    VERTEX destination[3] = {};
    const MATRIX bones[2] = {MatrixTranslation(0, 10, 0), MatrixRotationZ(3.14159265f / 2)};
    ASSERT_EQ(skin->UpdateSkinnedMesh(bones, source, destination), RESULT_OK);

    EXPECT_EQ(destination[0].position, VECTOR3(1, 10, 0));
    EXPECT_EQ(destination[0].normal, VECTOR3(0, 1, 0)); // translation does not move a normal
    // Half (2, 10, 0), half (0, 2, 0) turned a quarter about Z.
    EXPECT_NEAR(destination[1].position.x, 1, 1e-5f);
    EXPECT_NEAR(destination[1].position.y, 6, 1e-5f);
    EXPECT_NEAR(destination[1].normal.x, -0.5f, 1e-5f);
    EXPECT_NEAR(destination[1].normal.y, 0.5f, 1e-5f);
    EXPECT_EQ(destination[1].uv.x, 0.75f);
    EXPECT_EQ(destination[2].position, source[2].position);
    EXPECT_EQ(destination[2].uv.y, 1.0f);

    EXPECT_EQ(skin->UpdateSkinnedMesh(nullptr, source, destination), RESULT_FAIL);
}

// The vector loop reads and writes sixteen bytes per field and scales one matrix for a run of vertices
// on one bone: every format must come out as the plain loop makes it, the fields it does not skin and
// the vertices no bone moves byte for byte, including the last vertex, where sixteen bytes would pass
// the end, and formats whose normal reaches into the next vertex.
TEST(SkinInfo, VectorLoopMatchesThePlainLoopInEveryFormat)
{
    const uint32_t formats[] = {FVF_XYZ, FVF_XYZ | FVF_NORMAL, FVF_XYZ | FVF_NORMAL | FVF_TEX1,
                                FVF_XYZ | FVF_DIFFUSE | FVF_TEX2, FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE};
    constexpr uint32_t VERTICES = 13;
    // Runs on one bone (0-3, 9-12), a vertex between two runs that only a different weight sets apart (4),
    // blended vertices (5, 7), one no bone moves (6) and one on its own bone (8).
    std::vector<SKIN_BONE> bones = {
        {"a", MatrixIdentity(), {0, 1, 2, 3, 4, 5, 7}, {1, 1, 1, 1, 0.5f, 0.25f, 0.5f}},
        {"b", MatrixIdentity(), {5, 7, 8, 9, 10, 11, 12}, {0.75f, 0.25f, 1, 1, 1, 1, 1}},
        {"c", MatrixIdentity(), {7}, {0.25f}},
    };
    const MATRIX transforms[3] = {
        MatrixMultiply(MatrixRotationY(0.7f), MatrixTranslation(1, 2, 3)),
        MatrixMultiply(MatrixScaling(0.2f, 0.3f, 0.2f), MatrixTranslation(-4, 0.5f, 9)),
        MatrixMultiply(MatrixRotationZ(-1.3f), MatrixTranslation(0, -7, 0.25f)),
    };
    for (uint32_t fvf : formats)
    {
        SCOPED_TRACE(fvf);
        std::unique_ptr<SKIN_INFO> skin = SKIN_INFO::Create(VERTICES, fvf, bones);
        ASSERT_NE(skin, nullptr);
        VERTEX_LAYOUT layout;
        ASSERT_TRUE(DescribeFvf(fvf, layout));
        std::vector<float> source(VERTICES * layout.stride / 4);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = float(i % 17) * 0.37f - 2.5f;
        // Exactly the buffer's size, so that a read or write past its end shows under the sanitizers.
        auto plain = std::make_unique<uint8_t[]>(VERTICES * layout.stride);
        auto vector = std::make_unique<uint8_t[]>(VERTICES * layout.stride);
        ASSERT_EQ(skin->UpdateSkinnedMesh(transforms, source.data(), plain.get(), SKINNING::PLAIN),
                  RESULT_OK);
        if (!SkinningAvailable(SKINNING::VECTOR))
        {
            EXPECT_EQ(skin->UpdateSkinnedMesh(transforms, source.data(), vector.get(), SKINNING::VECTOR),
                      RESULT_FAIL);
            continue;
        }
        ASSERT_EQ(skin->UpdateSkinnedMesh(transforms, source.data(), vector.get(), SKINNING::VECTOR),
                  RESULT_OK);
        for (uint32_t offset = 0; offset < VERTICES * layout.stride; offset += 4)
        {
            float p, v;
            std::memcpy(&p, plain.get() + offset, 4);
            std::memcpy(&v, vector.get() + offset, 4);
            uint32_t field = offset % layout.stride;
            bool skinned = int32_t(field) - layout.position < 12 && int32_t(field) >= layout.position;
            skinned |=
                layout.normal >= 0 && int32_t(field) >= layout.normal && int32_t(field) < layout.normal + 12;
            if (skinned)
                EXPECT_NEAR(v, p, 1e-5f * (1 + std::fabs(p))) << "vertex " << offset / layout.stride;
            else
                EXPECT_EQ(std::memcmp(&v, &p, 4), 0)
                    << "vertex " << offset / layout.stride << " byte " << field;
        }
    }
}
