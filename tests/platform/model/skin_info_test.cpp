#include "platform/model/skin_info.h"

#include <gtest/gtest.h>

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
    VERTEX destination[5] = {};
    const MATRIX bones[2] = {MatrixTranslation(0, 10, 0), MatrixRotationZ(3.14159265f / 2)};
    ASSERT_EQ(skin->UpdateSkinnedMesh(bones, source, destination), RESULT_OK);
    // Half (1, 10, 0), half (0, 1, 0); each copy's normal half its own, half turned a quarter about Z.
    const struct
    {
        VECTOR3 position, normal;
    } expected[5] = {{{0.5f, 5.5f, 0}, {-0.5f, 0.5f, 0}},
                     {{2, 10, 0}, {0, 1, 0}},
                     {{0.5f, 5.5f, 0}, {0.5f, 0.5f, 0}},
                     {{0.5f, 5.5f, 0}, {0, 0, 1}},
                     {{2, 10, 0}, {0, 0, 1}}};
    for (int v = 0; v < 5; ++v)
    {
        EXPECT_LT(Vec3Length(destination[v].position - expected[v].position), 1e-5f) << v;
        EXPECT_LT(Vec3Length(destination[v].normal - expected[v].normal), 1e-5f) << v;
        EXPECT_EQ(destination[v].uv.x, source[v].uv.x) << v;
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
